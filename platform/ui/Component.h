#pragma once
// The component model: TObject (class names and type tests), TPersistent (Assign),
// TComponent (ownership, names, notification, component state, Loaded).
// Invariant of TComponent: every component in Components() has this as Owner, in the
// order of insertion; a component appears in the free-notification list of every
// component in its own list (the relation is kept symmetric).

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"

class TObject;
class TFiler;
class TComponent;

using TNotifyEvent = std::function<void(TObject* sender)>;

// The root of the class tree: class name and type tests.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class name as written in the code ("TForm"), for messages and type tests by name.
    std::string ClassName() const;
    template <class T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
    // True when this object's class or one of its bases is named `name`.
    bool InheritsFromName(const std::string& name) const;
    void Free() { delete this; }
};

// Calls an event when it is set, through a copy: a handler may free the object that
// holds the event (a form closed from its own button) without pulling it from under the call.
template <class F, class... Args> void FireEvent(const F& event, Args&&... args)
{
    if (!event) return;
    F copy = event;
    copy(std::forward<Args>(args)...);
}

// Frees an object and clears the reference, as the class library's FreeAndNil does.
template <class T> void FreeAndNil(T*& obj)
{
    T* tmp = obj;
    obj = nullptr;
    delete tmp;
}

// An object with properties that the filer can store and assign.
class TPersistent : public TObject {
public:
    // Copies from `source`; the base asks the source to AssignTo this and otherwise
    // raises EConvertError "Cannot assign a <source class> to a <this class>".
    virtual void Assign(TPersistent* source);
    // Stored properties beyond the published ones (the filer calls it).
    virtual void DefineProperties(TFiler& filer) { (void)filer; }
    virtual std::string GetNamePath() const { return ClassName(); }

protected:
    virtual void AssignTo(TPersistent* dest);
};

enum TOperation { opInsert, opRemove };

// Component state flags (ComponentState).
enum : uint32_t {
    csLoading = 1,
    csReading = 2,
    csWriting = 4,
    csDestroying = 8,
    csDesigning = 16,
    csAncestor = 32,
    csUpdating = 64,
    csFixups = 128,
    csFreeNotification = 256,
};
using TComponentState = uint32_t;

// A named, owned part of a form: ownership, notification, loading state.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  // EListError out of range
    int ComponentIndex() const;               // position in the owner's list, -1 without owner
    TComponent* FindComponent(const std::string& name) const;  // case-insensitive; nullptr if none

    const std::string& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or already used in the owner.
    virtual void SetName(const std::string& name);
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    TComponentState ComponentState() const { return state_; }
    bool Loading() const { return state_ & csLoading; }
    bool IsDestroying() const { return state_ & csDestroying; }

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Asks that `component` be told (Notification opRemove) when this one is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);
    void DestroyComponents();  // frees every owned component, last first

    // Loading protocol: a builder or reader sets loading on the root and what it owns,
    // sets properties, then EndLoading calls Loaded on every component in creation order.
    void BeginLoading();
    void EndLoading();

    std::string GetNamePath() const override { return name_.empty() ? ClassName() : name_; }
    std::string CheckConsistency() const;

    // Marks the state bits directly (for readers and special lifetimes).
    void SetComponentStateBits(TComponentState bits, bool on);

protected:
    // Told about insertions into and removals from the owner, and about freed components
    // this one asked to hear about. The base passes it on to every owned component.
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void Loaded();
    // Called first by the destructor chain's outermost class; sets csDestroying.
    void Destroying();
    // Lets derived classes define how owned children are written (not used by the base).
    virtual void ValidateRename(
        TComponent* component, const std::string& curName, const std::string& newName);

private:
    friend class TReader;
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::string name_;
    intptr_t tag_ = 0;
    TComponentState state_ = 0;
};

KESTRUN_DECLARE_EXCEPTION(EComponentError, Exception);
KESTRUN_DECLARE_EXCEPTION(EClassNotFound, Exception);
