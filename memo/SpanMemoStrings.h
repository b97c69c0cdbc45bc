#pragma once
// The memo's string-list views: Lines (one item per display line) and Paragraphs (one
// item per paragraph). Items are code page 949 text, converted to and from the memo's
// UTF-16; every change goes through the memo's selection and insert.

#include <string>

#include "platform/core/StringList.h"
#include "platform/ui/Component.h"

class TSpanMemoU;

class TSpanMemoUStrings : public TStrings, public TPersistent {
public:
    explicit TSpanMemoUStrings(TSpanMemoU* memo) : memo_(memo) { }
    // "Strings": one wide string per paragraph, codes included; stored when there is text.
    void DefineProperties(TFiler& filer) override;
    using TPersistent::Assign;
    void Assign(const TStrings& source) override;
    void SetUpdateState(bool updating) override;
    std::string GetTextStr() const override;
    void SetTextStr(const std::string& text) override;
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;

protected:
    // Adds s as a new last paragraph (an empty last paragraph is replaced and stays after it).
    void AppendParagraph(const std::string& s);
    // Inserts s as a paragraph at the caret, or after the text when atEnd.
    void InsertParagraphAtCaret(const std::string& s, bool atEnd);
    TSpanMemoU* memo_;
};

class TSpanParaStrings final : public TSpanMemoUStrings {
public:
    using TSpanMemoUStrings::TSpanMemoUStrings;
    std::string Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const std::string& s) override;
    int Add(const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
};

class TSpanLinesStrings final : public TSpanMemoUStrings {
public:
    using TSpanMemoUStrings::TSpanMemoUStrings;
    std::string Get(int index) const override;
    int GetCount() const override;
    void Put(int index, const std::string& s) override;
    int Add(const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
};
