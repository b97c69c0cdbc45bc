/*
 * Implements the component model: class names from demangled RTTI, type tests that walk the C++
 * ABI's base-class records, and Assign as a double dispatch to the source's AssignTo. A TComponent
 * owns components in insertion order and frees them last first in its destructor.
 * Free-notification links are recorded on both sides, so either side's destructor or
 * RemoveFreeNotification clears both. Notification passes each insertion or removal on to every
 * owned component, walking a copy so that handlers may free components.
 */
#include "platform/ui/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// When demangling fails, the raw name is kept. The buffer comes from malloc, hence std::free.
// "ui::TForm" becomes "TForm", but a name with '<' is kept whole, since cutting after the last
// "::" could land inside template arguments.
std::string Demangle(const char* name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    std::string s = (status == 0 && out) ? out.get() : name;
    // Classes live in the global namespace; anything qualified keeps only its last part.
    auto colon = s.rfind("::");
    if (colon != std::string::npos && s.find('<') == std::string::npos) s = s.substr(colon + 2);
    return s;
}

// Compares byte by byte after tolower on unsigned char, so only single-byte letters fold case.
// Strings of different lengths never match.
bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Needs a letter or underscore first, then letters, digits or underscores: "_a1" passes, "1a" and
// "a-b" fail, and an empty name fails.
bool IsValidIdent(const std::string& s)
{
    if (s.empty()) return false;
    auto alpha = [](unsigned char c) { return std::isalpha(c) || c == '_'; };
    if (!alpha(static_cast<unsigned char>(s[0]))) return false;
    for (unsigned char c : s)
        if (!alpha(c) && !std::isdigit(c)) return false;
    return true;
}

// Walks depth-first. A single base is found through __si_class_type_info, several or virtual bases
// through __vmi_class_type_info. A class with no base matches only its own name.
bool InheritsByName(const std::type_info& ti, const std::string& name)
{
    if (Demangle(ti.name()) == name) return true;
    if (auto* si = dynamic_cast<const abi::__si_class_type_info*>(&ti))
        return InheritsByName(*si->__base_type, name);
    if (auto* vmi = dynamic_cast<const abi::__vmi_class_type_info*>(&ti)) {
        for (unsigned i = 0; i < vmi->__base_count; ++i)
            if (InheritsByName(*vmi->__base_info[i].__base_type, name)) return true;
    }
    return false;
}

}  // namespace

std::string TObject::ClassName() const { return Demangle(typeid(*this).name()); }

bool TObject::InheritsFromName(const std::string& name) const
{
    return InheritsByName(typeid(*this), name);
}

// A null source raises at once. Otherwise the source decides through AssignTo, whose base raises,
// so a pair that no class overrides ends in EConvertError.
void TPersistent::Assign(TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* dest)
{
    std::string from = ClassName();
    throw EConvertError(
        "Cannot assign a " + from + " to a " + (dest ? dest->ClassName() : std::string("nil")));
}

// The name is still empty here, so the check in InsertComponent cannot fail.
TComponent::TComponent(TComponent* owner)
{
    if (owner) owner->InsertComponent(this);
}

// Each component that asked to hear about this one is unlinked on both sides, then told opRemove.
// Owned components are freed next, and last this one leaves its owner, which passes the removal
// through its own tree.
TComponent::~TComponent()
{
    Destroying();
    // Tell everyone who asked, then drop the links in both directions.
    while (!freeNotifies_.empty()) {
        TComponent* c = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& back = c->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() { state_ |= csDestroying; }

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount()) ThrowListIndexError(index);
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Returns the first match in insertion order. An empty name finds nothing, so unnamed components
// never clash.
TComponent* TComponent::FindComponent(const std::string& name) const
{
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

// Raises only when a different owned component already has `newName` (case-insensitive). A change
// of case only, or an empty name, always passes.
void TComponent::ValidateRename(
    TComponent* component, const std::string& curName, const std::string& newName)
{
    if (component && !SameText(curName, newName) && !newName.empty()) {
        TComponent* other = FindComponent(newName);
        if (other && other != component)
            throw EComponentError("A component named " + newName + " already exists");
    }
}

// An exact match returns early, so "abc" to "ABC" still goes through validation, where a case
// change passes.
void TComponent::SetName(const std::string& name)
{
    if (name_ == name) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    if (owner_) owner_->ValidateRename(this, name_, name);
    name_ = name;
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component)
{
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) components_.erase(it);
    component->owner_ = nullptr;
}

// A component moving from another owner leaves it first. Its name is checked against the new
// owner's components before it is appended and the tree is told.
void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this) return;
    if (component->owner_) component->owner_->RemoveComponent(component);
    ValidateRename(component, "", component->name_);
    Insert(component);
    Notification(component, opInsert);
}

// The tree is told before the removal, so handlers still see the component as owned.
void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this) return;
    Notification(component, opRemove);
    Remove(component);
}

// Records the link on both sides without duplicates. Null and self are ignored. csFreeNotification
// is set on this side only.
void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& back = component->freeNotifies_;
    if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
    state_ |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component) return;
    freeNotifies_.erase(
        std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    auto& back = component->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // The free-notification link to a departing component is dropped first, so it is never called
    // back after it is gone.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // A handler may free components: walk a copy and skip those already gone.
    std::vector<TComponent*> list = components_;
    // Runs last-owned first, skips the component the notice is about, and skips any component
    // removed by an earlier handler.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TComponent* c = *it;
        if (c == component ||
            std::find(components_.begin(), components_.end(), c) == components_.end())
            continue;
        c->Notification(component, operation);
    }
}

// Remove runs before delete, so the child's destructor finds no owner and does not call back into
// RemoveComponent.
void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* c = components_.back();
        Remove(c);
        delete c;
    }
}

void TComponent::Loaded() { state_ &= ~csLoading; }

// Marks only this component and the ones it owns directly.
void TComponent::BeginLoading()
{
    state_ |= csLoading;
    for (TComponent* c : components_) c->state_ |= csLoading;
}

// Loaded runs on owned components in insertion order, and on this root last.
void TComponent::EndLoading()
{
    std::vector<TComponent*> list = components_;
    for (TComponent* c : list) {
        // A component freed by an earlier Loaded is no longer in the list.
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        c->Loaded();
    }
    Loaded();
}

void TComponent::SetComponentStateBits(TComponentState bits, bool on)
{
    if (on)
        state_ |= bits;
    else
        state_ &= ~bits;
}

// Returns an empty string when consistent, else the first problem found.
std::string TComponent::CheckConsistency() const
{
    for (TComponent* c : components_) {
        if (c->owner_ != this) return "an owned component names another owner";
        if (std::count(components_.begin(), components_.end(), c) != 1)
            return "a component is owned twice";
    }
    for (TComponent* c : freeNotifies_)
        if (std::find(c->freeNotifies_.begin(), c->freeNotifies_.end(), this) ==
            c->freeNotifies_.end())
            return "a free notification goes one way only";
    return "";
}
