// The object model: argument coercion as a host passes arguments, event sinks, property bags.

#include <gtest/gtest.h>

#include <vector>

#include "trayctl/com/dispatch_args.h"
#include "trayctl/com/object.h"

using namespace quillon;

namespace {

// Turns the exception of toInt32 into its HRESULT, so that the table below can list failures and
// successes side by side. When the conversion throws, the assignment has not happened and out
// keeps its value.
HRESULT coerceInt(const Variant& v, std::int32_t& out) {
    try {
        out = toInt32(v);
        return S_OK;
    } catch (const DispError& e) {
        return e.hr;
    }
}

// True counts as -1, both as a boolean and as text. An empty variant is 0, but an empty string is
// a type mismatch. 2147483648 is one above the 32-bit maximum and is reported as overflow, not as
// a mismatch.
TEST(Coercion, Int32FromEachVariantKind) {
    // The by-reference case points at this variable, so it has to outlive the table.
    Variant slot = Variant::int32(42);
    struct Case {
        Variant in;
        HRESULT hr;
        std::int32_t value;
    } cases[] = {
        {Variant(), S_OK, 0},
        {Variant::int32(-7), S_OK, -7},
        {Variant::boolean(true), S_OK, -1},
        {Variant::string(" 12 "), S_OK, 12},
        {Variant::string("2.5"), S_OK, 2},  // halves to the even neighbour
        {Variant::string("3.5"), S_OK, 4},
        {Variant::string("True"), S_OK, -1},
        {Variant::string("2147483648"), DISP_E_OVERFLOW, 0},
        {Variant::string("12abc"), DISP_E_TYPEMISMATCH, 0},
        {Variant::string(""), DISP_E_TYPEMISMATCH, 0},
        {Variant::record({1, 2, 3, 4}), DISP_E_TYPEMISMATCH, 0},
        {Variant::missing(), DISP_E_PARAMNOTOPTIONAL, 0},
        {Variant::byRef(slot), S_OK, 42},
    };
    for (const auto& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(coerceInt(c.in, value), c.hr) << int(c.in.type) << " " << c.in.s;
        // The result is compared only after a success; the 0 in the failing rows is a filler.
        if (c.hr == S_OK) {
            EXPECT_EQ(value, c.value) << int(c.in.type) << " " << c.in.s;
        }
    }
}

TEST(Args, CountsOptionalsAndOutSlots) {
    Variant out = Variant::string("keep type");
    Variant args[] = {Variant::int32(5), Variant::missing(), Variant::byRef(out), Variant::int32(9)};
    Args a(args, 4);
    // The missing marker counts as an argument here: there are four, so a range of 1 to 4 passes,
    // while 0 to 3 and 5 to 6 throw.
    EXPECT_NO_THROW(a.expect(1, 4));
    EXPECT_THROW(a.expect(0, 3), DispError);
    EXPECT_THROW(a.expect(5, 6), DispError);
    EXPECT_EQ(a.optInt32(1), std::nullopt);  // omitted by a missing marker
    EXPECT_EQ(a.optInt32(7), std::nullopt);  // omitted from the end
    // The optional getters convert as well: the integer 5 is read as the text "5".
    EXPECT_EQ(a.optString(0), "5");
    a.setInt32(2, 77);  // a by-reference slot keeps its type
    EXPECT_EQ(out.type, VarType::String);
    EXPECT_EQ(out.s, "77");
    a.setInt32(3, 1);  // by value: the caller's copy stays
    EXPECT_EQ(args[3].i, 9);
    // The same missing marker that optInt32 reports as nullopt is an error when the argument is
    // required.
    EXPECT_THROW(a.int32(1), DispError);

    Variant dangling[] = {Variant::byRef(out)};
    // A by-reference variant whose target is null must throw and not be followed.
    dangling[0].ref = nullptr;
    EXPECT_THROW(Args(dangling, 1).int32(0), DispError);
    EXPECT_THROW(Args(nullptr, 3).int32(0), DispError);  // no array at all counts as no arguments
}

// A host's sink recording the events it hears.
class Sink final : public ComObject<Sink, IDispatch> {
public:
    // Only IDispatch is answered, not the id of the event interface. The test below still expects
    // advise to accept this sink for its events, so IDispatch alone must be enough.
    void* findInterface(const GUID& iid) { return iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr; }
    // The arguments are read after onEvent has run, so they have to stay valid even when that
    // callback disconnects this sink.
    HRESULT Invoke(DISPID id, std::uint16_t, Variant* args, std::uint32_t n, Variant*, ExcepInfo*) override {
        heard.push_back(id);
        if (onEvent) onEvent();
        if (n > 0 && args[0].type == VarType::Int32) lastArg = args[0].i;
        return S_OK;
    }
    HRESULT GetIDOfName(const char*, DISPID*) override { return E_NOTIMPL; }
    std::vector<DISPID> heard;
    std::int32_t lastArg = 0;
    std::function<void()> onEvent;
};

TEST(EventSinks, AdviseFireAndUnadviseDuringAnEvent) {
    const GUID events = guid("{5D3F0839-545D-4795-B715-731778CF1F63}");
    // The test owns one reference to each sink from the start. Release() returning 0 at the end
    // shows that EventSinks has given back the ones it took.
    auto* a = new Sink;
    auto* b = new Sink;
    {
        // The inner block ends EventSinks before the final counts are checked, with one connection
        // still open, so its destructor has to release that one.
        EventSinks sinks(events);
        std::uint32_t ca = 0, cb = 0, wrong = 0;
        // A refused connection, here for an interface id that is not the events' own, leaves the
        // cookie at 0.
        EXPECT_EQ(sinks.advise(IID_IDispatch, a, &wrong), CONNECT_E_CANNOTCONNECT);
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(sinks.advise(events, nullptr, &wrong), E_POINTER);
        ASSERT_EQ(sinks.advise(events, a, &ca), S_OK);
        ASSERT_EQ(sinks.advise(events, b, &cb), S_OK);
        // The first sink disconnects both while the event runs; the second still hears this one.
        a->onEvent = [&] {
            sinks.unadvise(ca);
            sinks.unadvise(cb);
        };
        sinks.fire(3, {Variant::int32(516)});
        EXPECT_EQ(a->heard, std::vector<DISPID>{3});
        EXPECT_EQ(b->heard, std::vector<DISPID>{3});
        EXPECT_EQ(b->lastArg, 516);
        // Both connections are gone by now, so this event must reach nobody and the first sink's
        // list stays at one entry.
        sinks.fire(4, {});
        EXPECT_EQ(a->heard.size(), 1u);
        // A cookie is good for one disconnection; using it again reports that there is no such
        // connection.
        EXPECT_EQ(sinks.unadvise(ca), CONNECT_E_NOCONNECTION);
        ASSERT_EQ(sinks.advise(events, a, &ca), S_OK);  // released by the sinks' end
    }
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_EQ(b->Release(), 0u);
}

TEST(MemoryPropertyBag, NamesWithoutRegardToCase) {
    MemoryPropertyBag bag;
    Variant v = Variant::boolean(false);
    bag.Write("trayiconvisible", &v);
    Variant read;
    EXPECT_EQ(bag.Read("TrayIconVisible", &read), S_OK);
    EXPECT_EQ(read.type, VarType::Bool);
    EXPECT_EQ(bag.Read("ToolTip", &read), E_INVALIDARG);
    EXPECT_EQ(bag.Read(nullptr, &read), E_POINTER);
    // An empty name is refused and stores nothing, which the count of 1 below confirms.
    EXPECT_EQ(bag.Write("", &v), E_POINTER);
    EXPECT_EQ(bag.size(), 1u);
}

// Lower-case digits are accepted, while the text written back is in capitals and braces.
TEST(Guids, TextRoundTripAndBadText) {
    GUID g;
    ASSERT_TRUE(parseGuid("{4438397d-c479-4cbe-92bf-e838bded29c5}", g));
    EXPECT_EQ(guidText(g), "{4438397D-C479-4CBE-92BF-E838BDED29C5}");
    EXPECT_EQ(g, CLSID_TrayIcon);
    // The bad texts are an empty one, one with only 11 digits in the last group, one without the
    // opening brace and with a G among the digits, and one with a plus where a dash belongs.
    for (const char* bad : {"", "{4438397D-C479-4CBE-92BF-E838BDED29C}", "4438397D-C479-4CBE-92BF-E838BDED29CG",
                            "{4438397D+C479-4CBE-92BF-E838BDED29C5}"})
        EXPECT_FALSE(parseGuid(bad, g)) << bad;
}

}  // namespace
