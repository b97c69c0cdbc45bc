/*
 * Fills fixed session-record fields from text and reads them back; each StrToFixed form hands its
 * whole array to WriteFixedField, so the field size comes from the array type.
 */
#include "client/session/FixedFields.h"

#include "platform/core/TextCodec.h"

#include <cstring>

void StrToFixed10(std::string_view text, TFixed10& field)
{
    WriteFixedField(std::span<char>(field), text);
}
void StrToFixed16(std::string_view text, TFixed16& field)
{
    WriteFixedField(std::span<char>(field), text);
}
void StrToFixed20(std::string_view text, TFixed20& field)
{
    WriteFixedField(std::span<char>(field), text);
}
void StrToFixed80(std::string_view text, TFixed80& field)
{
    WriteFixedField(std::span<char>(field), text);
}
void StrToField10(std::string_view text, TFixed10& field)
{
    WriteFixedField(std::span<char>(field), text);
}

std::string FixedToStr(std::span<const char> field) { return ReadFixedField(field); }

std::string_view FixedView(std::span<const char> field)
{
    // A field filled to its end has no zero byte, so memchr returns null and the view then spans
    // the whole field.
    const void* zero = std::memchr(field.data(), 0, field.size());
    size_t n =
        zero ? static_cast<size_t>(static_cast<const char*>(zero) - field.data()) : field.size();
    return std::string_view(field.data(), n);
}
