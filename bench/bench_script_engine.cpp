// One evaluation of an expression field: the engine context made for it alone,
// the thread's context with a fresh global (the chosen form: nothing survives
// between two evaluations), and one global shared by every evaluation. The
// FieldExit forms run what leaving a field runs: the entry stored as `value`,
// read back, and the field's constraint over it.
#include <benchmark/benchmark.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <js/SourceText.h>
#include <jsapi.h>

#include <thread>

#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "mfcutil/widgets/ScriptEngine.h"

namespace {

constexpr char16_t kExpression[] = u"100/3";
constexpr char16_t kEntry[] = u"25.4*2";
constexpr char16_t kConstraint[] = u"(value >= 0) && (value <= 90)";

JSClass globalClass = {"global",           JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps,
                       JS_NULL_CLASS_SPEC, JS_NULL_CLASS_EXT,    JS_NULL_OBJECT_OPS};

void FreshGlobal(benchmark::State& state) {
    for (auto _ : state) {
        Reference<ExecutionContext> context = ExecutionContext::create(nullptr, 8192);
        benchmark::DoNotOptimize(
            context->globalScope().evaluate(kExpression, ScriptSourceLocation{}).toDouble());
    }
}
BENCHMARK(FreshGlobal)->Unit(benchmark::kMillisecond);

void SharedGlobal(benchmark::State& state) {
    Reference<ExecutionContext> context = ExecutionContext::create(nullptr, 8192);
    ScriptScope global = context->globalScope();
    for (auto _ : state)
        benchmark::DoNotOptimize(global.evaluate(kExpression, ScriptSourceLocation{}).toDouble());
}
BENCHMARK(SharedGlobal)->Unit(benchmark::kMillisecond);

// The chosen form, as the field runs it: a fresh global within the time budget.
void FieldExitFreshGlobal(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(mfcutil::widgets::evaluateFieldEntry(kEntry, kConstraint).value);
}
BENCHMARK(FieldExitFreshGlobal)->Unit(benchmark::kMillisecond);

void FieldExitSharedGlobal(benchmark::State& state) {
    Reference<ExecutionContext> context = ExecutionContext::create(nullptr, 8192);
    ScriptScope global = context->globalScope();
    for (auto _ : state) {
        global.setPropertyFromScript(u"value", kEntry);
        benchmark::DoNotOptimize(global.evaluate(u"value", ScriptSourceLocation{}).toDouble());
        benchmark::DoNotOptimize(global.evaluate(kConstraint, ScriptSourceLocation{}).getType());
    }
}
BENCHMARK(FieldExitSharedGlobal)->Unit(benchmark::kMillisecond);

// Last: engine contexts of other threads are not the add-in's way.
// A thread may hold one engine context: each of these is made on a thread of its own.
void FreshEngineContext(benchmark::State& state) {
    initializeScriptEngine();
    for (auto _ : state)
        std::thread([] {
            JSContext* cx = JS_NewContext(RuntimeContext::kDefaultLimit);
            JS::InitSelfHostedCode(cx);
            {
                JS::RealmOptions options;
                JS::RootedObject global(
                    cx, JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options));
                JSAutoRealm realm(cx, global);
                JS::InitRealmStandardClasses(cx);
                JS::SourceText<char16_t> source;
                (void)source.init(cx, kExpression, 5, JS::SourceOwnership::Borrowed);
                JS::CompileOptions compile(cx);
                JS::RootedValue result(cx);
                JS::Evaluate(cx, compile, source, &result);
                benchmark::DoNotOptimize(result.get().asRawBits());
            }
            JS_DestroyContext(cx);
        }).join();
}
BENCHMARK(FreshEngineContext)->Unit(benchmark::kMillisecond)->UseRealTime();

void FieldExitFreshEngineContext(benchmark::State& state) {
    initializeScriptEngine();
    for (auto _ : state)
        std::thread([] {
            JSContext* cx = JS_NewContext(RuntimeContext::kDefaultLimit);
            JS::InitSelfHostedCode(cx);
            {
                JS::RealmOptions options;
                JS::RootedObject global(
                    cx, JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options));
                JSAutoRealm realm(cx, global);
                JS::InitRealmStandardClasses(cx);
                JS::RootedValue result(cx);
                for (const std::u16string& text :
                     {u"var value = " + std::u16string(kEntry), std::u16string(kConstraint)}) {
                    JS::SourceText<char16_t> source;
                    (void)source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed);
                    JS::CompileOptions compile(cx);
                    JS::Evaluate(cx, compile, source, &result);
                }
                benchmark::DoNotOptimize(result.get().asRawBits());
            }
            JS_DestroyContext(cx);
        }).join();
}
BENCHMARK(FieldExitFreshEngineContext)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
