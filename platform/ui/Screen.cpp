/*
 * Gives index-checked access to the forms and finds the active control through the active form.
 * Setting the cursor override refreshes the cursor at once. A registry maps resource names to
 * cursor ids.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Forms.h"
#include "platform/ui/UiInternal.h"

TCustomForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount()) ThrowListIndexError(index);
    return forms_[static_cast<size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const
{
    return activeForm_ ? activeForm_->FocusedControl() : nullptr;
}

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    ui_detail::UpdateCursor(mouseControl_, HTCLIENT);
}

TCursor TScreen::RegisterCursor(const std::string& resourceName)
{
    for (size_t i = 0; i < cursorResources_.size(); ++i)
        if (cursorResources_[i] == resourceName) return static_cast<TCursor>(i + 1);
    cursorResources_.push_back(resourceName);
    return static_cast<TCursor>(cursorResources_.size());
}

std::string TScreen::CursorResource(TCursor cursor) const
{
    if (cursor <= 0 || static_cast<size_t>(cursor) > cursorResources_.size()) return {};
    return cursorResources_[static_cast<size_t>(cursor) - 1];
}
