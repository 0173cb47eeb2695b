/*
 * Runs script text through contexts and scopes and checks what comes back. A result arrives as a
 * variant, or as a scope when an object is asked for; a failure arrives as a ScriptException whose
 * text is compared whole. A script that fails can leave its exception pending in the context, so
 * the tests clear it before they go on. A listener set on a context is asked whether a running
 * script may continue and is told of exceptions.
 */
#include "mfcutil/widgets/ScriptEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestPaths.h"
#include "base/CodePage.h"

namespace {

// Records what the engine reported and stops scripts when told to.
class RecordingListener : public ScriptListener {
public:
    // What shouldContinue answers; false makes the engine stop the running script.
    bool keepGoing = true;
    int asked = 0;
    std::vector<std::u16string> exceptions;
    std::vector<ScriptSourceLocation> where;

    void exceptionReported(const std::u16string& message, uint32_t,
                           const ScriptSourceLocation& location) override {
        exceptions.push_back(message);
        where.push_back(location);
    }
    void errorReported(const std::u16string& message, uint32_t, const ScriptSourceLocation&) override {
        // Errors share the list of exceptions but store no location, so the two lists match by
        // index only while no error has been reported.
        exceptions.push_back(message);
    }
    void warningReported(const std::u16string&, uint32_t, const ScriptSourceLocation&) override {}
    bool shouldContinue(const std::u16string&, const ScriptSourceLocation&) override {
        ++asked;
        return keepGoing;
    }
};

Reference<ExecutionContext> fresh() { return ExecutionContext::create(nullptr, 8192); }

// Returns the text of the ScriptException the action throws. If nothing is thrown, the placeholder
// matches no expected text, so the comparison fails and says why. Other exceptions pass through.
std::u16string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ScriptException& e) {
        return e.getMessage();
    }
    return u"<no exception>";
}

TEST(ScriptEngine, ValuesBecomeVariantsByTheirScriptType) {
    // The reference from fresh() is a temporary and gone after this line, so the scope itself has
    // to keep the context alive for the whole test.
    ScriptScope global = fresh()->globalScope();
    struct Case {
        const char16_t* script;
        Variant::Type kind;
        const char16_t* text;
    };
    // The text is compared only for WIDE_TEXT; in the other rows it is a filler. Null and objects
    // become their string form, while an empty script and a symbol give an empty variant.
    for (const Case& c : {Case{u"'5'", Variant::WIDE_TEXT, u"5"}, Case{u"true", Variant::BOOL, u""},
                          Case{u"", Variant::EMPTY, u""}, Case{u"1/3", Variant::DOUBLE, u""},
                          Case{u"null", Variant::WIDE_TEXT, u"null"},
                          Case{u"({a: 1})", Variant::WIDE_TEXT, u"[object Object]"},
                          Case{u"Symbol('s')", Variant::EMPTY, u""}}) {
        const Variant v = global.evaluate(c.script, ScriptSourceLocation{});
        EXPECT_EQ(v.getType(), c.kind) << toUTF8(c.script);
        if (c.kind == Variant::WIDE_TEXT) {
            EXPECT_EQ(v.toWideText(), c.text);
        }
    }
    EXPECT_DOUBLE_EQ(global.evaluate(u"1/3", ScriptSourceLocation{}).toDouble(), 1.0 / 3);
    EXPECT_EQ(global.evaluateType(u"undefined"), SCRIPT_UNDEFINED);
    EXPECT_EQ(global.evaluateType(u"(function () {})"), SCRIPT_FUNCTION);
    EXPECT_EQ(global.evaluateType(u"'x'"), SCRIPT_STRING);
    // These kinds follow JavaScript's typeof, where null counts as an object. The BigInt 10n falls
    // under SCRIPT_OTHER.
    EXPECT_EQ(global.evaluateType(u"null"), SCRIPT_OBJECT);
    EXPECT_EQ(global.evaluateType(u"10n"), SCRIPT_OTHER);
    EXPECT_TRUE(global.evaluateBoolean(u"2 > 1"));
    EXPECT_FALSE(global.evaluateBoolean(u"1"));  // only the script's true
    // 5 is not an object, so the result is an empty scope and not an exception.
    EXPECT_TRUE(global.evaluateObject(u"5").isEmpty());
}

TEST(ScriptEngine, FailuresThrowTheirTexts) {
    Reference<ExecutionContext> context = fresh();
    ScriptScope global = context->globalScope();
    EXPECT_EQ(messageOf([&] { global.evaluate(u"2*", ScriptSourceLocation{}); }),
              u"Failed to evaluate script \"2*\".");
    // The exception stays pending in the context after it was thrown to the caller; it is cleared
    // so that the next case starts afresh.
    context->clearPendingException();
    EXPECT_EQ(messageOf([&] { global.evaluate(u"value", ScriptSourceLocation{}); }),
              u"Failed to evaluate script \"value\".");
    context->clearPendingException();
    EXPECT_EQ(messageOf([&] { global.setPropertyFromScript(u"p", u"("); }),
              u"Failed to evaluate script \"(\" for property p.");
    context->clearPendingException();
    EXPECT_EQ(messageOf([&] { global.compile(u"{", ScriptSourceLocation{}); }), u"Failed to compile script.");
    context->clearPendingException();
    // This and the next two cases are refused for a missing script, context or native handle, not
    // for an error in script text, and the test goes on without clearing anything.
    EXPECT_EQ(messageOf([&] { global.execute(Reference<ReferenceCountable>()); }), u"Invalid script.");
    EXPECT_EQ(messageOf([&] { ScriptScope().evaluate(u"1", ScriptSourceLocation{}); }),
              u"Scripting engine has not been initialized.");
    EXPECT_EQ(messageOf([] { ExecutionContext::fromNative(nullptr); }), u"Invalid execution context.");
    // The context stays usable after a failure.
    EXPECT_DOUBLE_EQ(global.evaluate(u"6*7", ScriptSourceLocation{}).toDouble(), 42);
}

TEST(ScriptEngine, FunctionsTakeAtMostFifteenArguments) {
    Reference<ExecutionContext> context = fresh();
    ScriptScope global = context->globalScope();
    // The helpers report what the script side sees: how many arguments arrived, and the typeof of
    // the first four, joined by commas.
    global.evaluate(
        u"function count() { return arguments.length; }"
        u"function kinds(a, b, c, d) { return [typeof a, typeof b, typeof c, typeof d].join(); }",
        ScriptSourceLocation{});
    const std::vector<Variant> fifteen(15, Variant(1));
    EXPECT_DOUBLE_EQ(global.callFunction("count", fifteen).toDouble(), 15);
    // One more than the limit. The call throws instead of dropping the last argument, with the
    // same text as for a missing function.
    std::vector<Variant> sixteen(16, Variant(1));
    EXPECT_EQ(messageOf([&] { global.callFunction("count", sixteen); }),
              u"Failed to invoke function 'count'.");
    // Booleans and 16/32-bit integers and reals are numbers; 64-bit integers and texts are strings.
    EXPECT_EQ(
        global.callFunction("kinds", {Variant(true), Variant(int16_t{3}), Variant(int64_t{4}), Variant(u"x")})
            .toWideText(),
        u"boolean,number,string,string");
    EXPECT_EQ(messageOf([&] { global.callFunction("missing"); }), u"Failed to invoke function 'missing'.");
    // The failure's exception stays with its own context until cleared.
    EXPECT_TRUE(context->hasPendingException());
    // Has to be created while the first context's exception is still pending; otherwise the checks
    // below would prove nothing about keeping the two apart.
    Reference<ExecutionContext> other = fresh();
    EXPECT_FALSE(other->hasPendingException());
    EXPECT_DOUBLE_EQ(other->globalScope().evaluate(u"1", ScriptSourceLocation{}).toDouble(), 1);
    context->clearPendingException();
    EXPECT_FALSE(context->hasPendingException());
}

TEST(ScriptEngine, PropertiesAndScopes) {
    Reference<ExecutionContext> context = fresh();
    ScriptScope global = context->globalScope();
    global.setPropertyFromScript(u"answer", u"40 + 2");
    EXPECT_DOUBLE_EQ(global.getProperty(u"answer").toDouble(), 42);
    EXPECT_TRUE(global.isPropertyDefined(u"answer"));
    global.definePropertyFromScript(u"fixed", u"'f'",
                                    1 | 2 | 16);  // enumerable, read-only; bit 16 is dropped
    // Outside strict mode JavaScript ignores an assignment to a read-only property without an
    // error, so this line does not throw and only the value read next shows the protection.
    global.evaluate(u"fixed = 'changed'", ScriptSourceLocation{});
    EXPECT_EQ(global.getProperty(u"fixed").toWideText(), u"f");
    global.deleteProperty(u"answer");
    EXPECT_FALSE(global.isPropertyDefined(u"answer"));
    // The parentheses are needed: at the start of a statement, {x: 3} would be read as a block and
    // not as an object.
    ScriptScope point = global.evaluateObject(u"({x: 3})");
    ASSERT_FALSE(point.isEmpty());
    EXPECT_DOUBLE_EQ(point.getProperty(u"x").toDouble(), 3);
    // A scope on an object resolves names in it first.
    EXPECT_DOUBLE_EQ(point.evaluate(u"x * 2", ScriptSourceLocation{}).toDouble(), 6);
    // Compiling does not run the script; execute does, and returns the value of its last
    // expression.
    Reference<CompiledScriptContext> twice = global.compile(u"2 * 21", ScriptSourceLocation{u"twice.js", 1});
    EXPECT_DOUBLE_EQ(global.execute(twice).toDouble(), 42);
    // Has to come before the next line, which uses the Engine constructor from a script.
    ASSERT_FALSE(global.defineEngineObject().isEmpty());
    EXPECT_EQ(global.evaluate(u"typeof new Engine()", ScriptSourceLocation{}).toWideText(), u"object");
    global.clear();
    // Clearing also removes the property that was defined as read-only.
    EXPECT_FALSE(global.isPropertyDefined(u"fixed"));
    // Quotes and backslashes get a backslash and the whole is put in quotes, so the 5 characters
    // a"b\c become 9.
    EXPECT_EQ(quoteScriptString(u"a\"b\\c"), u"\"a\\\"b\\\\c\"");
    EXPECT_NE(scriptEngineVersion().find(u"JavaScript"), std::u16string::npos);
}

TEST(ScriptEngine, ManyEvaluationsInARowEachGetAFreshGlobal) {
    // More globals than fit in the engine's heap at once: dropped ones must be collected.
    for (int i = 0; i < 1000; ++i)
        ASSERT_DOUBLE_EQ(fresh()->globalScope().evaluate(u"100/4", ScriptSourceLocation{}).toDouble(), 25)
            << i;
}

TEST(ScriptEngine, NothingOneEvaluationDefinesReachesTheNext) {
    // Two ways to create a global, a var and a property of globalThis; neither may survive.
    fresh()->globalScope().evaluate(u"var leftover = 1; globalThis.other = 2;", ScriptSourceLocation{});
    ScriptScope next = fresh()->globalScope();
    EXPECT_FALSE(next.isPropertyDefined(u"leftover"));
    EXPECT_FALSE(next.isPropertyDefined(u"other"));
    // Only the new context counts: the first was released with its last reference at the end of
    // its statement.
    EXPECT_EQ(next.runtime()->contextCount(), 1u);
}

TEST(ScriptEngine, AListenerStopsAnEndlessLoopAndHearsExceptions) {
    Reference<ExecutionContext> context = fresh();
    RecordingListener listener;
    context->setListener(&listener);
    ScriptScope global = context->globalScope();
    listener.keepGoing = false;
    // The loop never ends by itself, so this returns only because the listener says no. To the
    // caller the stop looks like any other failed evaluation.
    EXPECT_EQ(messageOf([&] { global.evaluate(u"for (;;) {}", ScriptSourceLocation{}); }),
              u"Failed to evaluate script \"for (;;) {}\".");
    EXPECT_GE(listener.asked, 1);
    listener.keepGoing = true;
    // Half of the 3,000,000 values are odd and add 1 each, which gives 1,500,000. The full sum
    // shows that the script was not cut short while the listener agreed.
    EXPECT_DOUBLE_EQ(
        global.evaluate(u"let n = 0; for (let i = 0; i < 3000000; ++i) n += i % 2; n", ScriptSourceLocation{})
            .toDouble(),
        1500000);
    EXPECT_EQ(messageOf([&] { global.evaluate(u"\n\nundefinedName", ScriptSourceLocation{}); }),
              u"Failed to evaluate script \"\n\nundefinedName\".");
    // Exactly one, so the loop stopped above was not reported as an exception.
    ASSERT_EQ(listener.exceptions.size(), 1u);
    EXPECT_NE(listener.exceptions[0].find(u"undefinedName"), std::u16string::npos);
    EXPECT_EQ(listener.where[0].file, u"");
    EXPECT_EQ(listener.where[0].line, 2);  // the engine counts from the given line 0
    context->clearPendingException();
    // Without a listener a finite loop runs to its end.
    context->setListener(nullptr);
    EXPECT_DOUBLE_EQ(
        global.evaluate(u"let m = 0; for (let i = 0; i < 100000; ++i) m++; m", ScriptSourceLocation{})
            .toDouble(),
        100000);
}

TEST(ScriptEngine, ScriptFilesUpToOneMebibyte) {
    const auto folder = std::filesystem::path(QOR_BINARY_DIR) / "script-engine";
    std::filesystem::create_directories(folder);
    // Writes a script of exactly the given number of bytes and returns its path. The stream closes
    // when the lambda returns, so the file is complete before it is loaded.
    auto write = [&](const char* name, size_t bytes) {
        // "x=1;" then blanks, as little-endian UTF-16.
        std::u16string text = u"x=1;";
        // Two bytes per character: 1048576 bytes are 524288 characters. For 1048577 the division
        // gives the same number, and the odd byte is added at the end.
        text.resize(bytes / 2, u' ');
        std::ofstream out(folder / name, std::ios::binary);
        for (char16_t c : text)
            out.put(static_cast<char>(c & 0xff)).put(static_cast<char>(c >> 8));
        if (bytes % 2)
            out.put(' ');
        return (folder / name).u16string();
    };
    Reference<ExecutionContext> context = fresh();
    // 1048576 is 1024 * 1024 and still loads; one byte more is refused with the same text as a
    // missing file.
    context->loadScript(write("exact.js", 1048576));
    EXPECT_DOUBLE_EQ(context->globalScope().getProperty(u"x").toDouble(), 1);
    EXPECT_EQ(messageOf([&] { context->loadScript(write("over.js", 1048577)); }), u"Failed to load script.");
    EXPECT_EQ(messageOf([&] { context->loadScript((folder / "missing.js").u16string()); }),
              u"Failed to load script.");
    // The length is given because the second byte is zero: together they are one "(" in UTF-16.
    // The file loads but is no complete script, hence the other error text.
    std::ofstream(folder / "bad.js", std::ios::binary).write("(\0", 2);
    EXPECT_EQ(messageOf([&] { context->loadScript((folder / "bad.js").u16string()); }),
              u"Failed to run script.");
    context->clearPendingException();
    std::filesystem::remove_all(folder);
}

}  // namespace
