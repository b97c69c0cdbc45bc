#pragma once
// The filer: stored properties of components in the class library's binary form
// (a value-type byte before each value). TWriter and TReader walk the properties a
// TPersistent defines (DefineProperties); binary properties carry a signed 32-bit
// little-endian length before their bytes. Every read is bounded by the bytes present:
// bad input raises EReadError, never reads past the end.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/ui/Component.h"

enum TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;

// The base of the reader and the writer of stored component properties.
class TFiler : public TObject {
public:
    explicit TFiler(TStream& stream) : stream_(stream) { }
    TStream& Stream() { return stream_; }
    // Declares a stored property. A writer writes it when hasData; a reader calls
    // readData when the property being read has this name.
    virtual void DefineProperty(
        const std::string& name, TReaderProc readData, TWriterProc writeData, bool hasData) = 0;
    virtual void DefineBinaryProperty(
        const std::string& name, TStreamProc readData, TStreamProc writeData, bool hasData) = 0;
    // The object whose properties are being read or written (nullptr outside a walk).
    TPersistent* Root() const { return root_; }

protected:
    TStream& stream_;
    TPersistent* root_ = nullptr;
};

// Writes property values in the binary value forms.
class TWriter : public TFiler {
public:
    explicit TWriter(TStream& stream) : TFiler(stream) { }

    void WriteValue(TValueType value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteInteger(int64_t value);  // the smallest of vaInt8, vaInt16, vaInt32, vaInt64
    void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
    void WriteString(const std::string& bytes);  // vaString up to 255 bytes, else vaLString
    void WriteUTF8String(const std::string& text);
    void WriteWideString(const std::u16string& text);
    void WriteIdent(const std::string& ident);
    void WriteBinary(const void* data, int32_t size);
    void WritePropName(const std::string& name);  // a short string without a value type

    // Writes every property `instance` defines that has data, then the end of the list.
    void WriteProperties(TPersistent& instance);

    void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc writeData,
        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
        bool hasData) override;

private:
    void WriteRaw(const void* data, size_t size);
};

// Reads property values in the binary value forms, bounded by the bytes present.
class TReader : public TFiler {
public:
    explicit TReader(TStream& stream) : TFiler(stream) { }

    TValueType ReadValue();
    TValueType NextValue();  // peeks
    bool EndOfList();        // the next value is vaNull (not consumed)
    void ReadListBegin();
    void ReadListEnd();
    int64_t ReadInteger();    // any integer form; EReadError for other values
    int32_t ReadInteger32();  // as ReadInteger, out of 32-bit range is an error
    bool ReadBoolean();
    std::string ReadString();         // vaString, vaLString or vaUTF8String: the bytes as stored
    std::u16string ReadWideString();  // vaWString
    std::string ReadIdent();
    std::string ReadBinary();  // vaBinary: the bytes
    std::string ReadPropName();
    void SkipValue();

    // Reads a property list into `instance`: each name must be one it defines.
    // Unknown names raise EReadError "Error reading <path>.<name>: Property <name> does not exist".
    void ReadProperties(TPersistent& instance);
    // As ReadProperties for a component, with csReading and csLoading set during the
    // read and Loaded called after it.
    void ReadComponentData(TComponent& component);

    void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc writeData,
        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
        bool hasData) override;

private:
    void ReadRaw(void* data, size_t size);
    int32_t ReadLength();  // a non-negative 32-bit length that fits in the bytes left

    static constexpr int kMaxSkipDepth = 64;
    std::string propName_;
    bool propFound_ = false;
    int skipDepth_ = 0;
};

// Helpers for tests and for copying objects: the defined properties to and from bytes.
std::string WritePropertiesToBytes(TPersistent& instance);
void ReadPropertiesFromBytes(TPersistent& instance, const std::string& bytes);
