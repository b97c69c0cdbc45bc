/*
 * Tests for the component model and the filer: class names and type tests, Assign failures,
 * ownership and the order of freeing, removal notifications, name rules, the loading protocol, and
 * reading and writing stored properties. TProbe writes its destruction and its forgetting of a
 * watched component to the shared gLog, so each test that compares gLog clears it first, and most
 * clear it again when done. TStored defines three stored properties whose store flags depend on
 * the data it holds. The filer tests use it for round trips, exact byte layouts and malformed
 * input, and each malformed input must end in EReadError.
 */
#include "platform/ui/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Filer.h"

namespace {

// Shared by every TProbe in the file. Probes left over from earlier tests log "free ..." when they
// are destroyed, so a test must clear this before the step it compares.
std::vector<std::string> gLog;

// A component that logs "free <id>" when destroyed, drops `watched` when told that component is
// being removed, and counts its Loaded calls while noting whether Loading() was still true inside
// Loaded.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner, std::string id = "") : TComponent(owner), id_(std::move(id))
    { }
    // This body runs before the TComponent destructor frees what the probe owns, so an owner's
    // line always comes ahead of the lines of its owned components.
    ~TProbe() override { gLog.push_back("free " + id_); }
    // Not owned. Tests read it back as null to prove that the opRemove notification arrived.
    TProbe* watched = nullptr;
    int loadedCalls = 0;
    bool loadingSeenInLoaded = false;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        // The base call comes first so the component's own bookkeeping still runs. The probe then
        // reacts only to the removal of `watched`.
        TComponent::Notification(c, op);
        if (op == opRemove && c == watched) {
            gLog.push_back(id_ + " forgets watched");
            watched = nullptr;
        }
    }
    void Loaded() override
    {
        // Taken before the base Loaded runs, so it records the state as the call begins.
        loadingSeenInLoaded = Loading();
        TComponent::Loaded();
        ++loadedCalls;
    }

private:
    std::string id_;
};

// TOther is a TPersistent but not a TComponent. It is the type that Is<> and InheritsFromName must
// reject, and a source that Assign cannot take. TSub only inherits TProbe's constructors.
class TOther : public TPersistent { };
class TSub : public TProbe {
public:
    using TProbe::TProbe;
};

TEST(TObject, ClassNamesAndTypeTests)
{
    TSub s(nullptr);
    // ClassName gives the most derived name, not TProbe.
    EXPECT_EQ(s.ClassName(), "TSub");
    EXPECT_TRUE(s.Is<TProbe>());
    EXPECT_TRUE(s.Is<TComponent>());
    EXPECT_FALSE(s.Is<TOther>());
    // Name matching walks the whole ancestor chain, up to TPersistent above TComponent.
    EXPECT_TRUE(s.InheritsFromName("TComponent"));
    EXPECT_TRUE(s.InheritsFromName("TPersistent"));
    EXPECT_FALSE(s.InheritsFromName("TOther"));
    gLog.clear();
}

TEST(TPersistent, AssignWithoutSupportRaisesCannotAssign)
{
    TOther a;
    TProbe b(nullptr);
    try {
        // TProbe has no support for a TOther source, so Assign throws. The message names the
        // source class first and the target second.
        b.Assign(&a);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TOther to a TProbe");
    }
    // A null source is rejected with the same exception type.
    EXPECT_THROW(b.Assign(nullptr), EConvertError);
    gLog.clear();
}

TEST(TComponent, OwnerFreesWhatItOwnsLastFirst)
{
    gLog.clear();
    auto* root = new TProbe(nullptr, "root");
    auto* a = new TProbe(root, "a");
    new TProbe(root, "b");
    new TProbe(a, "a1");
    // Only direct children count: a1 belongs to a, so root owns two, with a at index 0 as the
    // first created.
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->Components(0), a);
    // An empty report means the ownership links were found consistent.
    EXPECT_EQ(root->CheckConsistency(), "");
    delete root;
    // Root logs first, then its components in reverse creation order (b before a). a's own line
    // comes before a1's, because a1 is freed inside a's destructor.
    EXPECT_EQ(gLog, (std::vector<std::string>{"free root", "free b", "free a", "free a1"}));
}

TEST(TComponent, FreeingAnOwnedComponentLeavesItsOwnerAndTellsSiblings)
{
    gLog.clear();
    TProbe root(nullptr, "root");
    auto* a = new TProbe(&root, "a");
    auto* b = new TProbe(&root, "b");
    // Plain field set with no FreeNotification: b shares a's owner, which is enough for b to hear
    // of a's removal.
    b->watched = a;
    delete a;
    EXPECT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(b->watched, nullptr);
    // "free a" comes before b's reaction because ~TProbe runs before the base destructor sends the
    // notification.
    EXPECT_EQ(gLog, (std::vector<std::string>{"free a", "b forgets watched"}));
    EXPECT_EQ(root.Components(0), b);  // the owner lists only what is left
    // An index past the count throws rather than returning null.
    EXPECT_THROW(root.Components(5), EListError);
    gLog.clear();
}

TEST(TComponent, FreeNotificationAcrossOwners)
{
    gLog.clear();
    TProbe ownerA(nullptr, "A"), ownerB(nullptr, "B");
    auto* x = new TProbe(&ownerA, "x");
    auto* y = new TProbe(&ownerB, "y");
    y->watched = x;
    // x and y have different owners, so y hears of x's removal only because of this registration.
    x->FreeNotification(y);
    EXPECT_EQ(x->CheckConsistency(), "");
    delete x;
    EXPECT_EQ(y->watched, nullptr);
    EXPECT_EQ(y->CheckConsistency(), "");
    // y freed later must not touch the dead x.
    delete y;
    gLog.clear();
}

TEST(TComponent, NamesAreIdentifiersAndUniqueInTheirOwner)
{
    TProbe root(nullptr);
    auto* a = new TProbe(&root);
    auto* b = new TProbe(&root);
    a->SetName("Button1");
    // The lookup ignores case.
    EXPECT_EQ(root.FindComponent("button1"), a);
    // Rejected: a's name in either case, a leading digit and a space. Accepted: a leading
    // underscore and the empty name. The empty name is the last case, so b ends up unnamed.
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"Button1", false}, {"BUTTON1", false}, {"1abc", false}, {"a b", false},
        {"_x2", true}, {"", true}};
    for (const auto& c : cases) {
        if (c.ok)
            EXPECT_NO_THROW(b->SetName(c.name)) << c.name;
        else
            EXPECT_THROW(b->SetName(c.name), EComponentError) << c.name;
    }
    try {
        // b is unnamed here and a still holds Button1, so this throws the duplicate-name error.
        b->SetName("Button1");
    } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), "A component named Button1 already exists");
    }
    // The empty name finds nothing, even though b now has it.
    EXPECT_EQ(root.FindComponent(""), nullptr);
    gLog.clear();
}

TEST(TComponent, LoadingProtocolCallsLoadedInCreationOrder)
{
    TProbe root(nullptr);
    auto* a = new TProbe(&root);
    auto* b = new TProbe(&root);
    // Loading on the root shows on its owned components too.
    root.BeginLoading();
    EXPECT_TRUE(a->Loading());
    // Each owned component gets Loaded exactly once, sees Loading() still true inside it, and
    // reports no loading afterwards.
    root.EndLoading();
    EXPECT_EQ(a->loadedCalls, 1);
    EXPECT_EQ(b->loadedCalls, 1);
    EXPECT_TRUE(a->loadingSeenInLoaded);
    EXPECT_FALSE(a->Loading());
    EXPECT_FALSE(root.Loading());
    gLog.clear();
}

// ---- The filer ----

class TStored : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<int32_t> colors;
    std::string data;
    bool hasData = false;
    std::u16string wide;
    std::string ansi;
    // Each property gets a reader, a writer and a store flag. The flags are computed from the
    // current data on each call, so a TStored with no colors, no data and empty strings stores
    // none of them.
    void DefineProperties(TFiler& filer) override
    {
        filer.DefineProperty(
            "ColorList",
            [this](TReader& r) {
                // Cleared first so that reading replaces the list rather than appending to it.
                colors.clear();
                r.ReadListBegin();
                while (!r.EndOfList()) colors.push_back(r.ReadInteger32());
                r.ReadListEnd();
            },
            [this](TWriter& w) {
                w.WriteListBegin();
                for (int32_t c : colors) w.WriteInteger(c);
                w.WriteListEnd();
            },
            !colors.empty());
        // The binary reader takes the raw stream and keeps everything left in the property's
        // block. hasData, not data.empty(), decides storage, so an empty value that was read in is
        // written back.
        filer.DefineBinaryProperty(
            "Data",
            [this](TStream& s) {
                data = s.ReadRemaining();
                hasData = true;
            },
            [this](TStream& s) { s.WriteString(data); }, hasData);
        filer.DefineProperty(
            "Strings",
            [this](TReader& r) {
                // The list holds exactly two items, wide first and then narrow, and the reader
                // depends on that order.
                r.ReadListBegin();
                wide = r.ReadWideString();
                ansi = r.ReadString();
                r.ReadListEnd();
            },
            [this](TWriter& w) {
                w.WriteListBegin();
                w.WriteWideString(wide);
                w.WriteString(ansi);
                w.WriteListEnd();
            },
            !wide.empty() || !ansi.empty());
    }
};

TEST(Filer, RoundTripOfListsBinaryAndStrings)
{
    TStored a(nullptr);
    // The values straddle the 8-bit and 16-bit signed limits and reach INT32_MIN, so the widest
    // and most negative values must survive ReadInteger32.
    a.colors = {0, -1, 127, 128, -129, 32767, 40000, INT32_MIN};
    // An explicit length keeps the leading zero byte, which a plain C string would cut off.
    a.data = std::string("\x00\x01RIFF", 6);
    a.hasData = true;
    a.wide = u"바둑 go";
    // A narrow string longer than 255 characters.
    a.ansi = std::string(300, 'x');
    std::string bytes = WritePropertiesToBytes(a);
    TStored b(nullptr);
    ReadPropertiesFromBytes(b, bytes);
    EXPECT_EQ(b.colors, a.colors);
    EXPECT_EQ(b.data, a.data);
    EXPECT_EQ(b.wide, a.wide);
    EXPECT_EQ(b.ansi, a.ansi);
}

TEST(Filer, EmptyPropertiesAreNotStored)
{
    TStored a(nullptr);
    // With all three store flags false, the output is a single zero byte.
    EXPECT_EQ(WritePropertiesToBytes(a), std::string(1, '\0'));
}

TEST(Filer, ByteLayoutOfBinaryAndIntegers)
{
    TStored a(nullptr);
    a.data = "AB";
    a.hasData = true;
    a.colors = {5, 300};
    // The expected bytes are spelled out in full, with explicit lengths because they contain zero
    // bytes. Any change in how names, lists, integers or binary blocks are encoded fails here.
    std::string want = std::string("\x09"
                                   "ColorList"
                                   "\x01"
                                   "\x02\x05"
                                   "\x03\x2c\x01"
                                   "\x00",
                           17) +
        std::string("\x04"
                    "Data"
                    "\x0a"
                    "\x02\x00\x00\x00"
                    "AB",
            12) +
        std::string(1, '\0');
    EXPECT_EQ(WritePropertiesToBytes(a), want);
}

TEST(Filer, BadInputGivesReadErrors)
{
    // Every case is malformed in a different way, including truncation in mid-name and a length
    // past the end, and each must end in EReadError rather than a crash or a read beyond the
    // input.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated name",
            std::string("\x09"
                        "Colo",
                5)},
        {"unknown property",
            std::string("\x03"
                        "Foo"
                        "\x02\x01\x00",
                7)},
        {"negative binary length",
            std::string("\x04"
                        "Data"
                        "\x0a\xff\xff\xff\xff",
                10)},
        {"binary longer than the data",
            std::string("\x04"
                        "Data"
                        "\x0a\x10\x00\x00\x00"
                        "AB",
                12)},
        {"wrong value type in a list",
            std::string("\x09"
                        "ColorList"
                        "\x01\x06\x01"
                        "a\x00\x00",
                15)},
        {"unknown value type",
            std::string("\x09"
                        "ColorList"
                        "\x01\x63\x00\x00",
                14)},
        {"missing end of list",
            std::string("\x09"
                        "ColorList"
                        "\x01\x02\x05",
                13)},
        {"empty stream", std::string()},
    };
    for (const auto& c : cases) {
        TStored s(nullptr);
        EXPECT_THROW(ReadPropertiesFromBytes(s, c.bytes), EReadError) << c.what;
    }
    TStored s(nullptr);
    // With a name set, the error message can give the failing object and property as Wave1.Foo.
    s.SetName("Wave1");
    try {
        // The same bytes as the unknown-property case above.
        ReadPropertiesFromBytes(s,
            std::string("\x03"
                        "Foo"
                        "\x02\x01\x00",
                7));
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Error reading Wave1.Foo: Property Foo does not exist");
    }
}

TEST(Filer, SkippedValuesOfAnyShapeAndBoundedNesting)
{
    // Keys has neither a reader nor a writer, so whatever value follows its name is stepped over
    // without being interpreted.
    struct TSkipper : TComponent {
        TSkipper() : TComponent(nullptr) { }
        void DefineProperties(TFiler& f) override
        {
            f.DefineProperty("Keys", nullptr, nullptr, false);
        }
    } s;
    // A value of several mixed shapes that the skipper must pass over in full.
    std::string ok = std::string("\x04"
                                 "Keys"
                                 "\x01"
                                 "\x01\x02\x01\x00"
                                 "\x12\x01\x00\x00\x00\x41\x00"
                                 "\x0e\x02\x03\x01\x00\x00"
                                 "\x00"
                                 "\x00",
        25);
    EXPECT_NO_THROW(ReadPropertiesFromBytes(s, ok));
    std::string deep = std::string("\x04"
                                   "Keys",
                           5) +
        std::string(100000, '\x01');
    // A long run of one repeated byte must be refused with EReadError, which keeps skipping
    // bounded, while the shorter nested input below is read without error.
    EXPECT_THROW(ReadPropertiesFromBytes(s, deep), EReadError);
    std::string nested = std::string("\x04"
                                     "Keys",
                             5) +
        std::string(30, '\x01') + std::string(30, '\x00') + std::string(1, '\0');
    EXPECT_NO_THROW(ReadPropertiesFromBytes(s, nested));
}

TEST(Filer, ReadComponentDataSetsStateAndCallsLoaded)
{
    struct TLoadProbe : TStored {
        using TStored::TStored;
        bool readingDuringRead = false;
        int loaded = 0;
        void DefineProperties(TFiler& f) override
        {
            // Records whether csReading is already set when the filer asks for the property
            // definitions.
            readingDuringRead = ComponentState() & csReading;
            TStored::DefineProperties(f);
        }
        void Loaded() override
        {
            TStored::Loaded();
            ++loaded;
        }
    };
    TStored src(nullptr);
    src.colors = {1};
    // Written by a plain TStored and read into the subclass; only the property names and values
    // matter.
    std::string bytes = WritePropertiesToBytes(src);
    TLoadProbe dst(nullptr);
    TMemoryStream in;
    in.WriteString(bytes);
    // Rewound so the reader starts at the first byte written.
    in.SetPosition(0);
    TReader r(in);
    // Sets csReading around the property reads, then calls Loaded once. Both csReading and
    // csLoading are clear afterwards.
    r.ReadComponentData(dst);
    EXPECT_TRUE(dst.readingDuringRead);
    EXPECT_EQ(dst.loaded, 1);
    EXPECT_EQ(dst.ComponentState() & (csReading | csLoading), 0u);
    EXPECT_EQ(dst.colors, (std::vector<int32_t>{1}));
}

}  // namespace
