/*
 * Encodes and decodes stored properties as a stream of tagged values: each value starts with a
 * TValueType byte, followed by little-endian integers, length-prefixed strings or raw bytes.
 * TWriter picks the narrowest form for each value and walks the DefineProperties of a TPersistent,
 * writing each property's name and then its value. TReader reads a name and calls DefineProperties
 * again, so that the DefineProperty whose name matches claims and reads the value; a name nothing
 * claims raises EReadError. propName_ and propFound_ carry the name being looked up from
 * ReadProperties to those Define calls, and every read goes through ReadRaw, which throws on a
 * short read.
 */
#include "platform/ui/Filer.h"

#include <cstring>
#include <limits>

namespace {

// Used when a value has the wrong type or is malformed; SReadError is used for short reads and for
// lengths that run past the end.
const char* kInvalidValue = "Invalid property value";

// Appends the low `bytes` bytes of v, least significant first: 0x1234 with 2 gives 0x34 0x12. A
// negative value cast to uint64_t keeps its two's-complement bits, so -2 with 1 byte gives 0xFE.
void PutLE(std::string& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// ---- TWriter ----

void TWriter::WriteRaw(const void* data, size_t size)
{
    // An empty write makes no stream call at all.
    if (size) stream_.WriteBuffer(data, static_cast<int64_t>(size));
}

void TWriter::WriteValue(TValueType value)
{
    uint8_t b = value;
    WriteRaw(&b, 1);
}

void TWriter::WriteInteger(int64_t value)
{
    std::string bytes;
    // The narrowest form that holds the value wins. For example, 100 is written as vaInt8 then
    // 0x64, 300 as vaInt16 then 0x2C 0x01, and -129 as vaInt16 because it is below INT8_MIN.
    if (value >= INT8_MIN && value <= INT8_MAX) {
        WriteValue(vaInt8);
        PutLE(bytes, static_cast<uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        WriteValue(vaInt16);
        PutLE(bytes, static_cast<uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValue(vaInt32);
        PutLE(bytes, static_cast<uint64_t>(value), 4);
    } else {
        WriteValue(vaInt64);
        PutLE(bytes, static_cast<uint64_t>(value), 8);
    }
    WriteRaw(bytes.data(), bytes.size());
}

void TWriter::WriteString(const std::string& bytes)
{
    // Lengths must fit a signed 32-bit field, because ReadLength rejects negative lengths.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(SWriteError);
    std::string head;
    // A string of up to 255 bytes gets a one-byte length, a longer one a four-byte length. So 255
    // bytes give 0x06 0xFF and then the data, while 256 bytes give 0x0C 0x00 0x01 0x00 0x00 and
    // then the data.
    if (bytes.size() <= 255) {
        WriteValue(vaString);
        PutLE(head, bytes.size(), 1);
    } else {
        WriteValue(vaLString);
        PutLE(head, bytes.size(), 4);
    }
    WriteRaw(head.data(), head.size());
    WriteRaw(bytes.data(), bytes.size());
}

void TWriter::WriteUTF8String(const std::string& text)
{
    if (text.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(SWriteError);
    // Unlike WriteString, a four-byte length is always used here, even for short text.
    WriteValue(vaUTF8String);
    std::string head;
    PutLE(head, text.size(), 4);
    WriteRaw(head.data(), head.size());
    WriteRaw(text.data(), text.size());
}

void TWriter::WriteWideString(const std::u16string& text)
{
    // The length counts UTF-16 units, but each unit takes two bytes, and the reader checks the
    // count times two against the bytes left.
    if (text.size() > static_cast<size_t>(INT32_MAX / 2)) throw EWriteError(SWriteError);
    WriteValue(vaWString);
    std::string bytes;
    PutLE(bytes, text.size(), 4);
    // Each unit is written low byte first, after the unit count.
    for (char16_t c : text) PutLE(bytes, c, 2);
    WriteRaw(bytes.data(), bytes.size());
}

void TWriter::WriteIdent(const std::string& ident)
{
    // These exact, case-sensitive spellings become bare one-byte value types with no payload, and
    // ReadIdent maps them back to the same text.
    if (ident == "False") return WriteValue(vaFalse);
    if (ident == "True") return WriteValue(vaTrue);
    if (ident == "nil") return WriteValue(vaNil);
    if (ident == "Null") return WriteValue(vaNull);
    // The identifier's length is stored in a single byte.
    if (ident.size() > 255) throw EWriteError(SWriteError);
    WriteValue(vaIdent);
    uint8_t n = static_cast<uint8_t>(ident.size());
    WriteRaw(&n, 1);
    WriteRaw(ident.data(), ident.size());
}

void TWriter::WriteBinary(const void* data, int32_t size)
{
    if (size < 0) throw EWriteError(SWriteError);
    WriteValue(vaBinary);
    std::string head;
    PutLE(head, static_cast<uint32_t>(size), 4);
    WriteRaw(head.data(), head.size());
    WriteRaw(data, static_cast<size_t>(size));
}

void TWriter::WritePropName(const std::string& name)
{
    // An empty name is refused: its zero length byte would read back as vaNull, the end of the
    // property list.
    if (name.empty() || name.size() > 255) throw EWriteError(SWriteError);
    uint8_t n = static_cast<uint8_t>(name.size());
    WriteRaw(&n, 1);
    WriteRaw(name.data(), name.size());
}

void TWriter::WriteProperties(TPersistent& instance)
{
    // Root is saved and restored, so a writeData proc that writes a nested object leaves the outer
    // Root intact. The list end (vaNull) follows the properties; no list-begin byte is written
    // before them.
    TPersistent* saved = root_;
    root_ = &instance;
    instance.DefineProperties(*this);
    root_ = saved;
    WriteListEnd();
}

void TWriter::DefineProperty(
    const std::string& name, TReaderProc, TWriterProc writeData, bool hasData)
{
    // A property without data, or without a write proc, is left out entirely, including its name.
    if (!hasData || !writeData) return;
    WritePropName(name);
    writeData(*this);
}

void TWriter::DefineBinaryProperty(
    const std::string& name, TStreamProc, TStreamProc writeData, bool hasData)
{
    if (!hasData || !writeData) return;
    WritePropName(name);
    // The proc writes into a memory stream, and that stream's bytes are stored as one vaBinary
    // value.
    TMemoryStream data;
    writeData(data);
    if (data.Size() > INT32_MAX) throw EWriteError(SWriteError);
    WriteBinary(data.Memory(), static_cast<int32_t>(data.Size()));
}

// ---- TReader ----

void TReader::ReadRaw(void* data, size_t size)
{
    // A short read raises SReadError rather than returning partial data.
    if (size == 0) return;
    if (stream_.Read(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size))
        throw EReadError(SReadError);
}

TValueType TReader::ReadValue()
{
    uint8_t b = 0;
    ReadRaw(&b, 1);
    // Bytes above vaUTF8String, the highest value type, are rejected.
    if (b > vaUTF8String) throw EReadError(kInvalidValue);
    return static_cast<TValueType>(b);
}

TValueType TReader::NextValue()
{
    TValueType v = ReadValue();
    // Peeks by reading one byte and seeking back. At the end of the stream, ReadValue throws
    // instead.
    stream_.Seek(-1, soCurrent);
    return v;
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin()
{
    if (ReadValue() != vaList) throw EReadError(kInvalidValue);
}

void TReader::ReadListEnd()
{
    if (ReadValue() != vaNull) throw EReadError(kInvalidValue);
}

// Decodes four little-endian bytes into an int32_t. A length with its top bit set comes out
// negative and is rejected; for example, 00 00 00 80 gives INT32_MIN.
int32_t TReader::ReadLength()
{
    uint8_t b[4];
    ReadRaw(b, 4);
    int32_t n =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
            (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    if (n < 0) throw EReadError(kInvalidValue);
    int64_t left = stream_.Size() - stream_.Position();
    // A length longer than the bytes left raises an error before anything is allocated for it.
    if (n > left) throw EReadError(SReadError);
    return n;
}

int64_t TReader::ReadInteger()
{
    TValueType v = ReadValue();
    int bytes = 0;
    switch (v) {
    case vaInt8:
        bytes = 1;
        break;
    case vaInt16:
        bytes = 2;
        break;
    case vaInt32:
        bytes = 4;
        break;
    case vaInt64:
        bytes = 8;
        break;
    default:
        throw EReadError(kInvalidValue);
    }
    uint8_t b[8] = {};
    ReadRaw(b, static_cast<size_t>(bytes));
    uint64_t u = 0;
    // Builds the value from the most significant stored byte down.
    for (int i = bytes - 1; i >= 0; --i) u = (u << 8) | b[i];
    // Sign-extend from the stored width.
    int shift = 64 - 8 * bytes;
    // Shifts the value to the top of 64 bits and back with an arithmetic shift, which sign-extends
    // it. For vaInt8 0xFE, the shift is 56, and 0xFE << 56 shifted back gives -2.
    return static_cast<int64_t>(u << shift) >> shift;
}

int32_t TReader::ReadInteger32()
{
    int64_t v = ReadInteger();
    if (v < INT32_MIN || v > INT32_MAX) throw EReadError(kInvalidValue);
    return static_cast<int32_t>(v);
}

bool TReader::ReadBoolean()
{
    TValueType v = ReadValue();
    if (v == vaTrue) return true;
    if (v == vaFalse) return false;
    throw EReadError(kInvalidValue);
}

std::string TReader::ReadString()
{
    TValueType v = ReadValue();
    int32_t n = 0;
    // A one-byte length needs no bounds check, because ReadRaw throws if fewer bytes follow.
    if (v == vaString) {
        uint8_t b = 0;
        ReadRaw(&b, 1);
        n = b;
    } else if (v == vaLString || v == vaUTF8String) {
        n = ReadLength();
    } else {
        throw EReadError(kInvalidValue);
    }
    std::string s(static_cast<size_t>(n), '\0');
    ReadRaw(s.data(), s.size());
    return s;
}

std::u16string TReader::ReadWideString()
{
    if (ReadValue() != vaWString) throw EReadError(kInvalidValue);
    uint8_t b[4];
    ReadRaw(b, 4);
    int64_t n =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
            (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    // n counts units, so the bytes needed are n * 2. Working in 64 bits keeps that product from
    // overflowing.
    if (n < 0 || n * 2 > stream_.Size() - stream_.Position()) throw EReadError(SReadError);
    std::string raw(static_cast<size_t>(n * 2), '\0');
    ReadRaw(raw.data(), raw.size());
    std::u16string s(static_cast<size_t>(n), u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(
            static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    return s;
}

std::string TReader::ReadIdent()
{
    TValueType v = ReadValue();
    switch (v) {
    case vaIdent: {
        uint8_t n = 0;
        ReadRaw(&n, 1);
        std::string s(n, '\0');
        ReadRaw(s.data(), s.size());
        return s;
    }
    // These are the inverse of the special cases in WriteIdent.
    case vaFalse:
        return "False";
    case vaTrue:
        return "True";
    case vaNil:
        return "nil";
    case vaNull:
        return "Null";
    default:
        throw EReadError(kInvalidValue);
    }
}

std::string TReader::ReadBinary()
{
    if (ReadValue() != vaBinary) throw EReadError(kInvalidValue);
    int32_t n = ReadLength();
    std::string s(static_cast<size_t>(n), '\0');
    ReadRaw(s.data(), s.size());
    return s;
}

std::string TReader::ReadPropName()
{
    uint8_t n = 0;
    ReadRaw(&n, 1);
    // A zero length byte is vaNull, which marks the end of the list rather than a name.
    if (n == 0) throw EReadError(kInvalidValue);
    std::string s(n, '\0');
    ReadRaw(s.data(), s.size());
    return s;
}

void TReader::SkipValue()
{
    // Nesting is bounded so that crafted input cannot exhaust the stack.
    if (++skipDepth_ > kMaxSkipDepth) {
        skipDepth_ = 0;
        throw EReadError(kInvalidValue);
    }
    // Decrements the depth on every exit, including exceptions. The d > 0 check keeps the outer
    // frames from driving it below zero after a reset at the limit.
    struct Leave {
        int& d;
        ~Leave()
        {
            if (d > 0) --d;
        }
    } leave{skipDepth_};
    // Only peeks here, so each reader function below consumes the type byte itself.
    TValueType v = NextValue();
    switch (v) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        ReadValue();
        return;
    case vaList:
        // Consumes vaList, then skips items until the closing vaNull.
        ReadValue();
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        ReadInteger();
        return;
    case vaString:
    case vaLString:
    case vaUTF8String:
        ReadString();
        return;
    case vaWString:
        ReadWideString();
        return;
    case vaIdent:
        ReadIdent();
        return;
    case vaBinary:
        ReadBinary();
        return;
    // These types have fixed payloads (10, 4 or 8 bytes), which are stepped over by seeking.
    case vaExtended:
        ReadValue();
        stream_.Seek(10, soCurrent);
        return;
    case vaSingle:
        ReadValue();
        stream_.Seek(4, soCurrent);
        return;
    case vaCurrency:
    case vaDate:
        ReadValue();
        stream_.Seek(8, soCurrent);
        return;
    // A collection is a sequence of items ended by vaNull. Each item may have an integer order
    // value, followed by a list of name and value pairs ended by vaNull.
    case vaCollection:
        ReadValue();
        while (!EndOfList()) {
            TValueType order = NextValue();
            if (order == vaInt8 || order == vaInt16 || order == vaInt32) ReadInteger();
            ReadListBegin();
            while (!EndOfList()) {
                ReadPropName();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        return;
    // A set is a run of short strings, ended by a zero length byte.
    case vaSet:
        ReadValue();
        for (;;) {
            uint8_t n = 0;
            ReadRaw(&n, 1);
            if (n == 0) return;
            stream_.Seek(n, soCurrent);
        }
    }
    throw EReadError(kInvalidValue);
}

void TReader::ReadProperties(TPersistent& instance)
{
    TPersistent* saved = root_;
    root_ = &instance;
    // The name is stored, then DefineProperties runs so that the matching DefineProperty consumes
    // the value and sets propFound_.
    while (!EndOfList()) {
        propName_ = ReadPropName();
        propFound_ = false;
        instance.DefineProperties(*this);
        // Root is restored before the throw, so the outer walk sees its own object. A missing
        // "Left" on Form1 gives "Error reading Form1.Left: Property Left does not exist".
        if (!propFound_) {
            std::string name = propName_;
            root_ = saved;
            throw EReadError("Error reading " + instance.GetNamePath() + "." + name +
                ": Property " + name + " does not exist");
        }
    }
    ReadListEnd();
    root_ = saved;
    // The name is cleared, so Define calls made outside a read match nothing, because of the
    // empty-name test below.
    propName_.clear();
}

void TReader::ReadComponentData(TComponent& component)
{
    // If the read fails, both bits are cleared and the exception passes on. On success only
    // csReading is cleared, so csLoading is still set when Loaded runs.
    component.SetComponentStateBits(csReading | csLoading, true);
    try {
        ReadProperties(component);
    } catch (...) {
        component.SetComponentStateBits(csReading | csLoading, false);
        throw;
    }
    component.SetComponentStateBits(csReading, false);
    component.Loaded();
}

void TReader::DefineProperty(const std::string& name, TReaderProc readData, TWriterProc, bool)
{
    // The first Define call with the matching name wins; later calls with the same name are
    // ignored through propFound_.
    if (propFound_ || propName_.empty() || name != propName_) return;
    propFound_ = true;
    // Without a read proc, the value is skipped so the stream stays at the next property name.
    if (readData)
        readData(*this);
    else
        SkipValue();
}

void TReader::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool)
{
    if (propFound_ || propName_.empty() || name != propName_) return;
    propFound_ = true;
    // The bytes are consumed even without a read proc, to keep the stream in step. They are handed
    // over in a memory stream rewound to position 0.
    std::string bytes = ReadBinary();
    if (readData) {
        TMemoryStream data;
        data.WriteString(bytes);
        data.SetPosition(0);
        readData(data);
    }
}

std::string WritePropertiesToBytes(TPersistent& instance)
{
    TMemoryStream out;
    TWriter writer(out);
    writer.WriteProperties(instance);
    return out.DataString();
}

void ReadPropertiesFromBytes(TPersistent& instance, const std::string& bytes)
{
    TMemoryStream in;
    in.WriteString(bytes);
    // The stream is rewound after filling, so the reader starts at the first property name.
    in.SetPosition(0);
    TReader reader(in);
    reader.ReadProperties(instance);
}
