/*
 * Converts doubles to int64 with range checks. Its integer division helpers raise EInvalidOp in
 * the cases where the raw operators would trap.
 */
#include "platform/core/Numeric.h"

#include "platform/core/Exceptions.h"

#include <cmath>
#include <limits>

namespace {

// Doubles in [-2^63, 2^63) convert to int64 exactly.
constexpr double kTwo63 = 9223372036854775808.0;

int64_t CheckedToInt64(double x)
{
    // The negated test also rejects NaN and both infinities, since every comparison with NaN is
    // false.
    if (!(x >= -kTwo63 && x < kTwo63)) throw EInvalidOp(SInvalidFloatOp);
    return static_cast<int64_t>(x);
}

}  // namespace

int64_t Round(double x)
{
    if (std::isnan(x)) throw EInvalidOp(SInvalidFloatOp);
    const double f = std::floor(x);
    const double frac = x - f;  // exact for doubles
    double r = f;
    if (frac > 0.5) {
        r = f + 1.0;
    } else if (frac == 0.5) {
        // A tie goes to the even neighbour: 2.5 gives f=2, and fmod is 0, so 2. For -0.5, f=-1 and
        // fmod is -1, so r is 0.
        r = std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
    }
    return CheckedToInt64(r);
}

int64_t Trunc(double x)
{
    if (std::isnan(x)) throw EInvalidOp(SInvalidFloatOp);
    return CheckedToInt64(std::trunc(x));
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    // Magnitudes are computed in unsigned arithmetic, so even the magnitude of INT32_MIN as c has
    // no signed overflow.
    const uint64_t up = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
    const uint64_t uc =
        c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    uint64_t q = up / uc;
    // Rounds half away from zero on the magnitude: MulDiv(3, 1, 2) gives q=1 with remainder 1, and
    // 2 >= 2 makes q 2, or -2 when negative.
    if ((up % uc) * 2 >= uc) ++q;
    if (negative) {
        if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1) return -1;
        return static_cast<int32_t>(-static_cast<int64_t>(q));
    }
    if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int32_t>(q);
}

int64_t Div(int64_t a, int64_t b)
{
    if (b == 0) throw EInvalidOp("Division by zero");
    if (a == std::numeric_limits<int64_t>::min() && b == -1) throw EInvalidOp("Integer overflow");
    return a / b;
}

int64_t Mod(int64_t a, int64_t b)
{
    if (b == 0) throw EInvalidOp("Division by zero");
    // Any value modulo -1 is 0, and returning early avoids INT64_MIN % -1, which overflows.
    if (b == -1) return 0;
    return a % b;
}
