#pragma once
// A record's wire layout written once, as a table of fields (offset, width, member), that
// drives both its encoder and its decoder. Integers travel little-endian in their own
// width; byte and character arrays travel as they are; a TUserTag travels as its 24
// bytes. The tables are checked when compiled: fields in offset order, none overlapping,
// all inside the record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "client/session/Packets.h"

namespace wire {

// One field of record R: where it lies in the message and how it is moved.
template <class R> struct TField {
    size_t Offset = 0;
    size_t Width = 0;
    void (*Put)(const R& record, uint8_t* at) = nullptr;
    void (*Get)(R& record, const uint8_t* at) = nullptr;
};

template <class T> struct IsByteArray : std::false_type { };
template <class T, size_t N>
struct IsByteArray<std::array<T, N>> : std::bool_constant<sizeof(T) == 1 && std::is_trivial_v<T>> {
};

template <class T> constexpr size_t WidthOf()
{
    if constexpr (std::is_same_v<T, TUserTag>)
        return kUserTagSize;
    else if constexpr (IsByteArray<T>::value)
        return std::tuple_size_v<T>;
    else {
        static_assert(std::is_integral_v<T>, "a wire field is an integer, a byte array or a tag");
        return sizeof(T);
    }
}

template <class T> void PutValue(uint8_t* at, const T& v)
{
    if constexpr (std::is_same_v<T, TUserTag>)
        EncodeUserTag(v, at);
    else if constexpr (IsByteArray<T>::value)
        std::memcpy(at, v.data(), v.size());
    else {
        const auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

template <class T> void GetValue(const uint8_t* at, T& v)
{
    if constexpr (std::is_same_v<T, TUserTag>)
        v = DecodeUserTag(at);
    else if constexpr (IsByteArray<T>::value)
        std::memcpy(v.data(), at, v.size());
    else {
        std::make_unsigned_t<T> u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<decltype(u)>(at[i]) << (8 * i);
        v = static_cast<T>(u);
    }
}

template <class> struct MemberOf;
template <class R, class T> struct MemberOf<T R::*> {
    using Record = R;
    using Type = T;
};

// The field that member M occupies at `offset`, its width that of the member's type.
template <auto M> constexpr TField<typename MemberOf<decltype(M)>::Record> Field(size_t offset)
{
    using R = typename MemberOf<decltype(M)>::Record;
    using T = typename MemberOf<decltype(M)>::Type;
    return {offset, WidthOf<T>(), [](const R& r, uint8_t* at) { PutValue(at, r.*M); },
        [](R& r, const uint8_t* at) { GetValue(at, r.*M); }};
}

// True when the fields run in offset order from `from`, do not overlap and end by `end`.
template <class R, size_t N>
constexpr bool IsLayout(const TField<R> (&fields)[N], size_t from, size_t end)
{
    size_t next = from;
    for (const TField<R>& f : fields) {
        if (f.Offset < next) return false;
        next = f.Offset + f.Width;
    }
    return next <= end;
}

template <class R, size_t N> void PutFields(const R& r, const TField<R> (&fields)[N], uint8_t* b)
{
    for (const TField<R>& f : fields) f.Put(r, b + f.Offset);
}

template <class R, size_t N> void GetFields(R& r, const TField<R> (&fields)[N], const uint8_t* b)
{
    for (const TField<R>& f : fields) f.Get(r, b + f.Offset);
}

}  // namespace wire
