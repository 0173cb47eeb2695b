/*
 * Runs JavaScript through SpiderMonkey and returns results as Variants. The engine starts once per
 * process, each thread has one runtime, and a runtime carries execution contexts, each with its
 * own global. A ScriptScope names an object inside a context, and text is evaluated, compiled and
 * called there. While a script runs, a Running guard records its context, so that the engine's
 * callbacks can find the listener and the memory limit. Scopes refer to their context and contexts
 * to their runtime, which keeps the engine context alive as long as anything uses it.
 */
#include "mfcutil/widgets/ScriptEngine.h"

// The engine's stack roots link themselves into the context, which g++ 12 takes
// for a dangling pointer to a local (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/MemoryMetrics.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/Warnings.h>
#include <jsapi.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/NativePath.h"

namespace {

// Counted in bytes of the file, so a script may have up to 524288 UTF-16 units; a file of exactly
// this size still loads.
constexpr uint64_t kLargestScript = 1048576;
// Execution contexts dropped between two full collections.
constexpr uint32_t kCollectEvery = 64;
// How often a running script asks its listener whether to go on.
constexpr auto kInterruptPeriod = std::chrono::milliseconds(5);

JSClass globalClass = {"global",           JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps,
                       JS_NULL_CLASS_SPEC, JS_NULL_CLASS_EXT,    JS_NULL_OBJECT_OPS};

void finalizeEngine(JS::GCContext*, JSObject* object);

const JSClassOps engineClassOps = {nullptr, nullptr,        nullptr, nullptr, nullptr,
                                   nullptr, finalizeEngine, nullptr, nullptr, nullptr};
// The one reserved slot holds the native Engine that the object owns. Foreground finalising makes
// the collector call finalizeEngine on the script's thread and not on a helper thread.
JSClass engineClass = {"Engine",          JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                       &engineClassOps,   JS_NULL_CLASS_SPEC,
                       JS_NULL_CLASS_EXT, JS_NULL_OBJECT_OPS};

// The engine is started once and shut down after the last thread's context.
// Another copy of this library in the process may have started it already:
// starting it twice breaks the engine, so that copy's start is used and left
// to it to end.
struct EngineProcess {
    // Whether the engine can be used, no matter who started it.
    bool started = false;
    // Set only when the start here succeeded; only then may the destructor shut the engine down.
    bool owned = false;
    EngineProcess() {
        if (JS_IsInitialized()) {
            started = true;
        } else {
            started = owned = JS_Init();
        }
    }
    ~EngineProcess() {
        if (owned)
            JS_ShutDown();
    }
};

// The static is made at the first call, and C++ guarantees that this happens once even when
// several threads arrive together. A failed start is remembered and not tried again.
EngineProcess& engineProcess() {
    static EngineProcess process;
    return process;
}

// The thread's runtime, destroyed with the thread (before the engine shuts down).
thread_local Reference<RuntimeContext> threadRuntime;

std::string narrow(const std::u16string& text) { return toUTF8(text); }

// Gives an empty text both for a null string and for a failed copy. The length is taken from the
// engine, so null characters inside the string survive.
std::u16string wideOf(JSContext* cx, JSString* string) {
    if (!string)
        return {};
    const size_t length = JS_GetStringLength(string);
    std::u16string out(length, u'\0');
    if (length && !JS_CopyStringChars(cx, mozilla::Range<char16_t>(out.data(), length), string))
        return {};
    return out;
}

// The caller must already be in the value's realm, because turning an object into text may run its
// own script code. Undefined becomes an empty Variant.
Variant valueToVariant(JSContext* cx, JS::HandleValue value) {
    switch (JS_TypeOfValue(cx, value)) {
        case JSTYPE_UNDEFINED:
            return Variant();
        case JSTYPE_NUMBER: {
            double number = 0;
            if (!JS::ToNumber(cx, value, &number))
                return Variant();
            return Variant(number);
        }
        case JSTYPE_BOOLEAN:
            return Variant(value.isTrue());
        // Null, objects and functions come out as the text a script would see: null gives "null"
        // and the array [1, 2] gives "1,2".
        default: {
            JS::RootedString string(cx, JS::ToString(cx, value));
            if (!string) {
                // A symbol has no text.
                JS_ClearPendingException(cx);
                return Variant();
            }
            return Variant(wideOf(cx, string));
        }
    }
}

// Follows the language's typeof, so null counts as an object; symbols and big integers fall under
// SCRIPT_OTHER.
ScriptValueType typeCode(JSType type) {
    switch (type) {
        case JSTYPE_UNDEFINED:
            return SCRIPT_UNDEFINED;
        case JSTYPE_OBJECT:
            return SCRIPT_OBJECT;
        case JSTYPE_FUNCTION:
            return SCRIPT_FUNCTION;
        case JSTYPE_BOOLEAN:
            return SCRIPT_BOOLEAN;
        case JSTYPE_NUMBER:
            return SCRIPT_NUMBER;
        case JSTYPE_STRING:
            return SCRIPT_STRING;
        default:
            return SCRIPT_OTHER;
    }
}

// Lets through only the three attributes meant for callers; any other bit is dropped before it
// reaches the engine.
unsigned engineAttributes(uint32_t attributes) {
    return attributes & (JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
}

void warningReporter(JSContext* cx, JSErrorReport* report);
bool interruptCallback(JSContext* cx);

void finalizeEngine(JS::GCContext*, JSObject* object) {
    // An object not made by constructEngine, such as the "Engine" property itself, has an
    // undefined slot. That reads as a null pointer here, and deleting null does nothing.
    delete JS::GetMaybePtrFromReservedSlot<Engine>(object, 0);
}

bool constructEngine(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!args.isConstructing())
        return false;
    JS::RootedObject object(cx, JS_NewObjectForConstructor(cx, &engineClass, args));
    if (!object)
        return false;
    auto* engine = new Engine;
    // fromNative throws when no context is running. A C++ exception must not travel through the
    // engine's own frames, so it ends here and the object simply gets no context.
    try {
        engine->context = ExecutionContext::fromNative(cx).get();
    } catch (const Exception&) {
    }
    // From here on the script object owns the Engine, and finalizeEngine deletes it.
    JS::SetReservedSlot(object, 0, JS::PrivateValue(engine));
    args.rval().setObject(*object);
    return true;
}

}  // namespace

ScriptException::ScriptException(const std::u16string& text) { setMessage(text); }

// The first call starts the engine; later ones only repeat the result.
bool initializeScriptEngine() { return engineProcess().started; }

std::u16string ScriptSourceLocation::toText() const { return file + u":" + format(u"%1", line); }

// The engine objects an execution context keeps alive: its global and every
// object a scope of it names.
struct ExecutionContext::Roots {
    explicit Roots(JSContext* cx) : cx(cx), pending(cx) {}
    JSContext* cx;
    // A list, because scopes hold pointers to its elements and these must not move when more are
    // added. The first element is always the global, which create adds before anything else.
    std::list<JS::PersistentRootedObject> objects;
    // The exception its last failed operation left, kept here so that it stays
    // this context's until cleared: the engine context serves every context of the thread.
    JS::PersistentRootedValue pending;
    // The pointer stays valid until the context is destroyed; no entry is taken out earlier, so
    // each named object lives as long as its context.
    JS::PersistentRootedObject* add(JSObject* object) { return &objects.emplace_back(cx, object); }
};

// Keeps the collector from freeing a compiled script between two executions.
struct CompiledScriptContext::Root {
    explicit Root(JSContext* cx, JSScript* script) : script(cx, script) {}
    JS::PersistentRooted<JSScript*> script;
};

namespace {

// Evaluation bookkeeping: the running context for the engine's callbacks, and
// the runtime's ticker asking the engine to call back while a listener wants
// to be asked.
class Running {
public:
    explicit Running(ExecutionContext& context, RuntimeContext& runtime)
        : runtime(runtime), previous(runtime.runningContext()), ticking(context.getListener() != nullptr) {
        // Objects in the nursery are not in the context's measured heap: a
        // young array could grow its elements far past a bound unseen.
        if (context.getMemoryLimit() != 0)
            tenured.emplace(runtime.native());
        // From here interrupts and warnings are attributed to this context.
        runtime.enter(&context);
        if (ticking)
            runtime.startTicking();
    }
    ~Running() {
        if (ticking)
            runtime.stopTicking();
        runtime.leave(previous);
    }
    // A copy would leave the runtime a second time and upset its depth and ticker count.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    RuntimeContext& runtime;
    // The context that was running before, restored at the end so that a script started from
    // within another hands the callbacks back to the outer one.
    ExecutionContext* previous;
    // Decided once at the start, so the destructor stops exactly what was started even if the
    // listener is changed during the run.
    bool ticking;
    // Engaged only under a memory limit; as a member it is released after the destructor's body
    // has left the runtime.
    std::optional<JS::AutoDisableGenerationalGC> tenured;
};

}  // namespace

// One thread for the life of the engine context, not one per evaluation:
// starting and joining a thread costs more than a short evaluation.
struct RuntimeContext::Ticker {
    explicit Ticker(JSContext* cx) : thread([this, cx] { run(cx); }) {}
    ~Ticker() {
        {
            // Changed under the mutex, so the thread cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_one();
        // The thread uses the engine context, so it has to be finished before that context may be
        // destroyed.
        thread.join();
    }
    // Counts instead of setting a flag: an inner evaluation that ends must not silence the ticks
    // of the outer one.
    void start() {
        {
            std::lock_guard lock(mutex);
            ++active;
        }
        wake.notify_one();
    }
    // Nobody is woken here. The thread notices a count of 0 when its current wait runs out, at
    // most about one period later, and then requests nothing.
    void stop() {
        std::lock_guard lock(mutex);
        --active;
    }
    // Holds the mutex except while waiting, when the condition variable releases it; that is when
    // start and stop get their turn.
    void run(JSContext* cx) {
        std::unique_lock lock(mutex);
        while (!quit) {
            if (active == 0) {
                // With nothing running the thread sleeps without a timeout and costs no time
                // between evaluations.
                wake.wait(lock, [this] { return quit || active > 0; });
                continue;
            }
            // The wait answers false only when the full period passed with an evaluation still
            // active. The request may come from this thread; the callback itself runs on the
            // script's thread.
            if (!wake.wait_for(lock, kInterruptPeriod, [this] { return quit || active == 0; }))
                JS_RequestInterruptCallback(cx);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    uint32_t active = 0;
    bool quit = false;
    // Because it is built last, the mutex, the condition variable and the counters exist before
    // run touches them.
    std::thread thread;  // last: it starts at once
};

void RuntimeContext::startTicking() {
    // Made at the first run that has a listener, so a thread without listeners never gets a
    // ticker.
    if (!ticker)
        ticker = std::make_unique<Ticker>(context);
    ticker->start();
}

void RuntimeContext::stopTicking() {
    if (ticker)
        ticker->stop();
}

// Answers with the thread's present runtime if there is one, in which case maxBytes has no effect:
// the first call on a thread fixes the heap limit.
Reference<RuntimeContext> RuntimeContext::create(uint32_t maxBytes) {
    if (threadRuntime)
        return threadRuntime;
    if (!initializeScriptEngine())
        throw ScriptException(u"Failed to initialize engine.");
    JSContext* cx = JS_NewContext(maxBytes);
    if (!cx)
        throw ScriptException(u"Failed to initialize engine.");
    // The engine needs its self-hosted code before a global can be made. No RuntimeContext owns
    // the engine context yet, so a failure has to destroy it by hand.
    if (!JS::InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        throw ScriptException(u"Failed to initialize engine.");
    }
    JS_AddInterruptCallback(cx, interruptCallback);
    JS::SetWarningReporter(cx, warningReporter);
    Reference<RuntimeContext> runtime(new RuntimeContext(cx));
    // The engine's callbacks receive only the native context and find their way back to this
    // object through this pointer.
    JS_SetContextPrivate(cx, runtime.get());
    // The thread keeps a reference of its own, so the runtime outlasts the execution contexts and
    // is reused by the next one.
    threadRuntime = runtime;
    return runtime;
}

RuntimeContext::RuntimeContext(JSContext* context) : context(context) {}

RuntimeContext::~RuntimeContext() {
    // Joins the ticker thread first, since it could otherwise request an interrupt on a destroyed
    // context.
    ticker.reset();
    JS_DestroyContext(context);
}

std::vector<Reference<ExecutionContext>> RuntimeContext::contexts() const {
    return std::vector<Reference<ExecutionContext>>(live.begin(), live.end());
}

// The depth counts nested runs, and ScriptScope::isRunning reads it. Every enter needs its leave,
// which the Running guard sees to.
void RuntimeContext::enter(ExecutionContext* context) {
    running = context;
    ++depth;
}

void RuntimeContext::leave(ExecutionContext* previous) {
    running = previous;
    --depth;
}

ExecutionContext::ExecutionContext(Reference<RuntimeContext> runtime)
    : runtimeContext(std::move(runtime)), roots(std::make_unique<Roots>(runtimeContext->native())) {}

// Uses the given runtime, or the thread's own when none is given. The global is tried twice, with
// a full collection in between, before the failure is reported.
Reference<ExecutionContext> ExecutionContext::create(const Reference<RuntimeContext>& given, uint32_t) {
    Reference<RuntimeContext> runtime = given ? given : RuntimeContext::create(RuntimeContext::kDefaultLimit);
    JSContext* cx = runtime->native();
    auto makeGlobal = [cx]() -> JSObject* {
        JS::RealmOptions options;
        JS::RootedObject global(
            cx, JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (!global)
            return nullptr;
        // The standard classes are installed into the current realm, so the new global's realm has
        // to be entered first.
        JSAutoRealm realm(cx, global);
        return JS::InitRealmStandardClasses(cx) ? global.get() : nullptr;
    };
    JS::RootedObject global(cx, makeGlobal());
    if (!global) {
        // The globals of earlier evaluations may still wait for the collector.
        JS_ClearPendingException(cx);
        JS_GC(cx, JS::GCReason::API);
        global = makeGlobal();
    }
    if (!global) {
        JS_ClearPendingException(cx);
        throw ScriptException(u"Failed to initialize engine.");
    }
    Reference<ExecutionContext> context(new ExecutionContext(runtime));
    // Must be the first root: globalScope, memoryInUse and defineEngineObject take the front
    // element as the global.
    context->roots->add(global);
    // A plain pointer, so that the runtime does not keep its contexts alive; the destructor takes
    // it out again.
    runtime->live.push_back(context.get());
    return context;
}

// Works only during a run, for instance in a native function called by a script, because it
// answers with the context the Running guard recorded.
Reference<ExecutionContext> ExecutionContext::fromNative(JSContext* native) {
    auto* runtime = native ? static_cast<RuntimeContext*>(JS_GetContextPrivate(native)) : nullptr;
    if (!runtime || !runtime->running)
        throw ScriptException(u"Invalid execution context.");
    return Reference<ExecutionContext>(runtime->running);
}

ExecutionContext::~ExecutionContext() {
    auto& live = runtimeContext->live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The roots have to go before the collection below, which would otherwise still find the
    // global in use.
    roots.reset();
    // Its global is garbage now. The engine does not collect dropped globals by
    // itself before its heap limit refuses the next allocation, so every few
    // evaluations a collection frees them, and at once when they fill half the
    // heap: a script of a context that lives on must still find room.
    JSContext* cx = runtimeContext->native();
    // With kCollectEvery at 64, the 64th, 128th and later multiples force a full collection; in
    // between the engine decides for itself unless the heap is more than half full.
    if (++runtimeContext->released % kCollectEvery == 0 ||
        JS_GetGCParameter(cx, JSGC_BYTES) > JS_GetGCParameter(cx, JSGC_MAX_BYTES) / 2)
        JS_GC(cx, JS::GCReason::API);
    else
        JS_MaybeGC(cx);
}

// The scope holds a reference to this context, which keeps the root it points to in place.
ScriptScope ExecutionContext::globalScope() {
    return ScriptScope(Reference<ReferenceCountable>(this), &roots->objects.front());
}

// Adds up everything in the global's zone, including blocks outside the collected heap, which
// malloc_usable_size measures. If measuring fails the answer is 0, which counts as within any
// limit.
uint64_t ExecutionContext::memoryInUse() {
    JSContext* cx = runtimeContext->native();
    JS::RootedObject global(cx, roots->objects.front());
    JS::TabSizes sizes;
    // Each global has a zone of its own: what the zone holds is this context's.
    if (!JS::AddSizeOfTab(
            cx, global,
            [](const void* block) -> size_t { return malloc_usable_size(const_cast<void*>(block)); }, nullptr,
            &sizes))
        return 0;
    return uint64_t{sizes.objects_} + sizes.strings_ + sizes.private_ + sizes.other_;
}

// Called on the script's thread at each interrupt. False ends the script without an exception it
// could catch; the memory limit is tested before the listener is asked.
bool ExecutionContext::onInterrupt() {
    ++branches;
    if (memoryLimit != 0 && memoryInUse() > memoryLimit) {
        // Records that it was the limit, and not the listener, that stopped the script.
        limitReached = true;
        return false;
    }
    if (listener && !listener->shouldContinue(u"", ScriptSourceLocation{}))
        return false;
    // Every fourth interrupt, roughly every 20 ms of ticks, the engine may collect, so a long loop
    // does not pile up garbage.
    if (branches % 4 == 0)
        JS_MaybeGC(runtimeContext->native());
    return true;
}

namespace {

bool interruptCallback(JSContext* cx) {
    auto* runtime = static_cast<RuntimeContext*>(JS_GetContextPrivate(cx));
    // With no run recorded there is nobody to ask, and the engine goes on.
    if (!runtime || !runtime->runningContext())
        return true;
    return runtime->runningContext()->onInterrupt();
}

}  // namespace

void ExecutionContext::loadScript(const std::u16string& path) {
    const NativePath native = toNativePath(path);
    // Opened at its end, so that tellg gives the file's size at once.
    std::ifstream in(native.path, std::ios::binary | std::ios::ate);
    if (!native.ok() || !in)
        throw ScriptException(u"Failed to load script.");
    // A failed tellg gives -1, which as an unsigned number exceeds the limit and is refused below.
    const auto size = static_cast<uint64_t>(in.tellg());
    if (size > kLargestScript)
        throw ScriptException(u"Failed to load script.");
    std::string bytes(size, '\0');
    in.seekg(0);
    if (size && !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw ScriptException(u"Failed to load script.");
    // The file's bytes are little-endian UTF-16 code units.
    std::u16string text(size / 2, u'\0');
    // Puts the low byte first: the bytes 41 00 give "A". An odd last byte is dropped, and a
    // leading byte order mark stays as U+FEFF, which the language treats as white space.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    try {
        // The message thrown by evaluate contains the whole script text; the short one below
        // replaces it.
        globalScope().evaluate(text, ScriptSourceLocation{});
    } catch (const ScriptException&) {
        throw ScriptException(u"Failed to run script.");
    }
}

// Clears both places: the value kept for this context and whatever is still pending in the engine
// context shared by the thread.
void ExecutionContext::clearPendingException() {
    roots->pending.setUndefined();
    JS_ClearPendingException(runtimeContext->native());
}

// Undefined stands for no exception, since that is what the root holds at first and after
// clearing.
bool ExecutionContext::hasPendingException() const { return !roots->pending.isUndefined(); }

// Moves the exception out of the shared engine context, so that the next script on the thread does
// not start with a foreign error. A script stopped by an interrupt leaves none, and the kept value
// then stays unchanged.
void ExecutionContext::takePendingException() {
    JSContext* cx = runtimeContext->native();
    JS::RootedValue exception(cx);
    if (JS_IsExceptionPending(cx) && JS_GetPendingException(cx, &exception))
        roots->pending.set(exception);
    JS_ClearPendingException(cx);
}

void ExecutionContext::collectGarbage() { JS_GC(runtimeContext->native(), JS::GCReason::API); }

void ExecutionContext::maybeCollectGarbage() { JS_MaybeGC(runtimeContext->native()); }

// The object stays alive until the context goes; there is no counterpart that lets go of it
// earlier.
void ExecutionContext::protect(JSObject* object) { roots->add(object); }

void ExecutionContext::reportError(const std::u16string& text) {
    ::reportError(runtimeContext->native(), text);
}

// Unlinks the script's root while the reference to its context still keeps the engine context
// alive.
CompiledScriptContext::~CompiledScriptContext() { script.reset(); }

JSObject* ScriptScope::getObject() const {
    return root ? static_cast<JS::PersistentRootedObject*>(root)->get() : nullptr;
}

// A scope made without a context, such as the one evaluateObject returns for a number, fails here
// instead of reaching the engine.
ExecutionContext& ScriptScope::execution() const {
    if (!context)
        throw ScriptException(u"Scripting engine has not been initialized.");
    return static_cast<ExecutionContext&>(*context);
}

Reference<RuntimeContext> ScriptScope::runtime() const { return execution().runtime(); }

namespace {

// Evaluates in the scope's object: the global directly, another object as the
// head of the scope chain. False when the script failed or was stopped; the
// listener hears of an exception it left.
bool evaluateIn(ExecutionContext& context, JSObject* objectPointer, const std::u16string& text,
                const ScriptSourceLocation& location, JS::MutableHandleValue result) {
    JSContext* cx = context.runtime()->native();
    // Rooted before anything is allocated, because a collection may move the object and leave the
    // bare pointer stale.
    JS::RootedObject object(cx, objectPointer);
    JSAutoRealm realm(cx, object);
    JS::SourceText<char16_t> source;
    // Borrowed means the engine does not take over the characters: the caller's text has to last
    // until the evaluation is over.
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed))
        return false;
    const std::string file = toUTF8(location.file);
    JS::CompileOptions options(cx);
    // A negative line number becomes 0, as the conversion to unsigned would make it huge.
    options.setFileAndLine(file.c_str(), static_cast<unsigned>(std::max(location.line, 0)));
    bool ok;
    {
        // The guard lives only in this block, so the run is over before its exception is reported
        // and kept.
        Running running(context, *context.runtime());
        if (JS_IsGlobalObject(object)) {
            ok = JS::Evaluate(cx, options, source, result);
        } else {
            JS::RootedObjectVector chain(cx);
            // With the object at the head of the scope chain, a bare name in the script finds the
            // object's properties before those of the global.
            ok = chain.append(object) && JS::Evaluate(cx, chain, options, source, result);
        }
    }
    if (!ok && context.getListener() && JS_IsExceptionPending(cx)) {
        JS::ExceptionStack stack(cx);
        // The exception is taken out of the engine while its report is built, because building it
        // may run script code such as a toString. It is put back below for takePendingException to
        // store.
        if (JS::StealPendingExceptionStack(cx, &stack)) {
            JS::ErrorReportBuilder report(cx);
            if (report.init(cx, stack, JS::ErrorReportBuilder::WithSideEffects) && report.report()) {
                const JSErrorReport* r = report.report();
                const ScriptSourceLocation where{fromUTF8(r->filename ? r->filename : ""),
                                                 static_cast<int32_t>(r->lineno)};
                const std::u16string message =
                    report.toStringResult() ? fromUTF8(report.toStringResult().c_str()) : std::u16string();
                context.getListener()->exceptionReported(message, r->errorNumber, where);
            }
            JS::SetPendingExceptionStack(cx, stack);
        }
    }
    if (!ok)
        context.takePendingException();
    return ok;
}

// A warning goes to the listener of the context that is running; without a run or a listener it is
// dropped. The script continues either way.
void warningReporter(JSContext* cx, JSErrorReport* report) {
    auto* runtime = static_cast<RuntimeContext*>(JS_GetContextPrivate(cx));
    ExecutionContext* context = runtime ? runtime->runningContext() : nullptr;
    if (!context || !context->getListener() || !report)
        return;
    const ScriptSourceLocation where{fromUTF8(report->filename ? report->filename : ""),
                                     static_cast<int32_t>(report->lineno)};
    const std::u16string message = report->message() ? fromUTF8(report->message().c_str()) : std::u16string();
    context->getListener()->warningReported(message, report->errorNumber, where);
}

}  // namespace

Variant ScriptScope::evaluate(const std::u16string& text, const ScriptSourceLocation& location) {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedValue result(cx);
    if (!evaluateIn(context, getObject(), text, location, &result))
        throw ScriptException(format(u"Failed to evaluate script \"%1\".", text));
    // evaluateIn left the realm when it returned, and the conversion to a Variant may need to run
    // in it again.
    JSAutoRealm realm(cx, getObject());
    return valueToVariant(cx, result);
}

// Looks only at the kind of the result and converts nothing, so no toString runs.
ScriptValueType ScriptScope::evaluateType(const std::u16string& text) {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedValue result(cx);
    if (!evaluateIn(context, getObject(), text, ScriptSourceLocation{}, &result))
        throw ScriptException(format(u"Failed to evaluate script \"%1\".", text));
    return typeCode(JS_TypeOfValue(cx, result));
}

// True only for the boolean true itself; results such as 1 or "yes" are not converted and give
// false.
bool ScriptScope::evaluateBoolean(const std::u16string& text) {
    ExecutionContext& context = execution();
    JS::RootedValue result(context.runtime()->native());
    if (!evaluateIn(context, getObject(), text, ScriptSourceLocation{}, &result))
        throw ScriptException(format(u"Failed to evaluate script \"%1\".", text));
    return result.isTrue();
}

ScriptScope ScriptScope::evaluateObject(const std::u16string& text) {
    ExecutionContext& context = execution();
    JS::RootedValue result(context.runtime()->native());
    if (!evaluateIn(context, getObject(), text, ScriptSourceLocation{}, &result))
        throw ScriptException(format(u"Failed to evaluate script \"%1\".", text));
    // Null, numbers and strings give an empty scope, whose later use throws in execution.
    if (!result.isObject())
        return ScriptScope();
    return ScriptScope(Reference<ReferenceCountable>(&context), context.roots->add(&result.toObject()));
}

// The text is evaluated in the scope itself, so it can use the object's properties: where a is 2,
// setting b from "a + 1" gives 3. The value is then assigned like in a script, which may run a
// setter.
void ScriptScope::setPropertyFromScript(const std::u16string& name, const std::u16string& text) {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedValue value(cx);
    if (!evaluateIn(context, getObject(), text, ScriptSourceLocation{}, &value))
        throw ScriptException(format(u"Failed to evaluate script \"%1\" for property %2.", text, name));
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    if (!JS_SetUCProperty(cx, object, name.data(), name.size(), value)) {
        context.takePendingException();
        throw ScriptException(u"Failed to set property.");
    }
}

// Defines instead of assigning: an inherited setter is not called, and the property gets the given
// attributes.
void ScriptScope::definePropertyFromScript(const std::u16string& name, const std::u16string& text,
                                           uint32_t attributes) {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedValue value(cx);
    if (!evaluateIn(context, getObject(), text, ScriptSourceLocation{}, &value))
        throw ScriptException(format(u"Failed to evaluate script \"%1\" for property %2.", text, name));
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    if (!JS_DefineUCProperty(cx, object, name.data(), name.size(), value, engineAttributes(attributes))) {
        context.takePendingException();
        throw ScriptException(u"Failed to define property.");
    }
}

Variant ScriptScope::getProperty(const std::u16string& name) {
    JSContext* cx = execution().runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    JS::RootedValue value(cx);
    // A property that does not exist is no failure; its value is undefined and gives an empty
    // Variant. A getter may run script code here.
    if (!JS_GetUCProperty(cx, object, name.data(), name.size(), &value))
        throw ScriptException(u"Failed to get property.");
    return valueToVariant(cx, value);
}

bool ScriptScope::isPropertyDefined(const std::u16string& name) {
    JSContext* cx = execution().runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    bool found = false;
    JS::RootedValue value(cx);
    if (!JS_HasUCProperty(cx, object, name.data(), name.size(), &found) ||
        (found && !JS_GetUCProperty(cx, object, name.data(), name.size(), &value)))
        throw ScriptException(u"Failed to evaluate script.");
    // The search includes the prototypes, and a property that exists but holds undefined counts as
    // not defined.
    return found && !value.isUndefined();
}

void ScriptScope::deleteProperty(const std::u16string& name) {
    JSContext* cx = execution().runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    // A refused deletion, as of a permanent property, is noted in this result and is not a failure
    // of the call, so it raises no exception.
    JS::ObjectOpResult result;
    if (!JS_DeleteUCProperty(cx, object, name.data(), name.size(), result))
        throw ScriptException(u"Failed to evaluate script.");
}

void ScriptScope::defineFunction(const std::u16string& name, NativeFunction function,
                                 uint32_t argumentCount) {
    JSContext* cx = execution().runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    if (!JS_DefineFunction(cx, object, narrow(name).c_str(), function, argumentCount, 0))
        throw ScriptException(u"Failed to define property.");
}

ScriptScope ScriptScope::defineObject(const std::u16string& name, const JSClass* classRecord,
                                      uint32_t attributes) {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    JSObject* made =
        JS_DefineObject(cx, object, narrow(name).c_str(), classRecord, engineAttributes(attributes));
    if (!made)
        throw ScriptException(u"Failed to define object property.");
    // The bare pointer goes straight into the context's roots, before another allocation could
    // collect the new object.
    return ScriptScope(Reference<ReferenceCountable>(&context), context.roots->add(made));
}

// Works on the context's global, whichever object this scope names. The returned scope is the
// class prototype; a failure clears the engine's exception and gives an empty scope instead of
// throwing.
ScriptScope ScriptScope::defineEngineObject() {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedObject global(cx, context.roots->objects.front());
    JSAutoRealm realm(cx, global);
    if (!JS_DefineObject(cx, global, "Engine", &engineClass, JSPROP_ENUMERATE)) {
        JS_ClearPendingException(cx);
        return ScriptScope();
    }
    // Makes constructEngine the code behind "new Engine" in scripts; each object made that way
    // looks up the running context for itself.
    JSObject* prototype = JS_InitClass(cx, global, nullptr, &engineClass, constructEngine, 0, nullptr,
                                       nullptr, nullptr, nullptr);
    if (!prototype) {
        JS_ClearPendingException(cx);
        return ScriptScope();
    }
    return ScriptScope(Reference<ReferenceCountable>(&context), context.roots->add(prototype));
}

// Only translates the text, so syntax errors appear here and run-time errors in execute. The
// source characters are borrowed for the duration of the compilation.
Reference<CompiledScriptContext> ScriptScope::compile(const std::u16string& text,
                                                      const ScriptSourceLocation& location) {
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    JS::SourceText<char16_t> source;
    const std::string file = toUTF8(location.file);
    JS::CompileOptions options(cx);
    options.setFileAndLine(file.c_str(), static_cast<unsigned>(std::max(location.line, 0)));
    JSScript* script = source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)
                           ? JS::Compile(cx, options, source)
                           : nullptr;
    if (!script) {
        context.takePendingException();
        throw ScriptException(u"Failed to compile script.");
    }
    Reference<CompiledScriptContext> compiled(new CompiledScriptContext);
    // The compiled script holds its context, so the engine context its root is linked into cannot
    // go first.
    compiled->context = Reference<ExecutionContext>(&context);
    compiled->script = std::make_unique<CompiledScriptContext::Root>(cx, script);
    return compiled;
}

Variant ScriptScope::execute(const Reference<ReferenceCountable>& compiledScript) {
    // The handle comes as a general reference, so null, an object of another type and a script
    // without a root are all refused here.
    auto* compiled = dynamic_cast<CompiledScriptContext*>(compiledScript.get());
    if (!compiled || !compiled->script)
        throw ScriptException(u"Invalid script.");
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    JS::RootedScript script(cx, compiled->script->script);
    JS::RootedValue result(cx);
    bool ok;
    {
        Running running(context, *context.runtime());
        // The same split as in evaluateIn: the global runs the script directly, another object is
        // put at the head of the scope chain.
        if (JS_IsGlobalObject(object)) {
            ok = JS_ExecuteScript(cx, script, &result);
        } else {
            JS::RootedObjectVector chain(cx);
            ok = chain.append(object) && JS_ExecuteScript(cx, chain, script, &result);
        }
    }
    if (!ok) {
        context.takePendingException();
        throw ScriptException(u"Failed to execute script.");
    }
    return valueToVariant(cx, result);
}

Variant ScriptScope::callFunction(const std::string& name) { return callFunction(name, {}); }

Variant ScriptScope::callFunction(const std::string& name, const std::vector<Variant>& arguments) {
    const std::u16string failure = format(u"Failed to invoke function '%1'.", name);
    // Fifteen arguments pass; a sixteenth is refused before the engine is used.
    if (arguments.size() > 15)
        throw ScriptException(failure);
    ExecutionContext& context = execution();
    JSContext* cx = context.runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    // Rooted storage, because creating the string for a later argument may start a collection that
    // would free an earlier one.
    JS::RootedValueVector values(cx);
    for (const Variant& a : arguments) {
        JS::Value v;
        switch (a.getType()) {
            case Variant::BOOL:
                v = JS::BooleanValue(a.toUInt32() != 0);
                break;
            case Variant::INT16:
            case Variant::UINT16:
            case Variant::INT32:
            case Variant::UINT32:
            case Variant::FLOAT:
            case Variant::DOUBLE:
            case Variant::LONG_DOUBLE:
                // Script numbers are doubles, which hold every 32-bit integer exactly; a long
                // double may be rounded.
                v = JS::NumberValue(a.toDouble());
                break;
            // Whatever is not listed above is passed as its text.
            default: {
                const std::u16string text = a.toWideText();
                JSString* string = JS_NewUCStringCopyN(cx, text.data(), text.size());
                if (!string)
                    throw ScriptException(failure);
                v = JS::StringValue(string);
                break;
            }
        }
        if (!values.append(v))
            throw ScriptException(failure);
    }
    JS::RootedValue result(cx);
    bool ok;
    {
        // Entered for the call as well, so that a listener can stop a function that runs long.
        Running running(context, *context.runtime());
        // The function is looked up by name on the scope's object, which also becomes its "this".
        ok = JS_CallFunctionName(cx, object, name.c_str(), JS::HandleValueArray(values), &result);
    }
    if (!ok) {
        context.takePendingException();
        throw ScriptException(failure);
    }
    return valueToVariant(cx, result);
}

void ScriptScope::clear() {
    JSContext* cx = execution().runtime()->native();
    JS::RootedObject object(cx, getObject());
    JSAutoRealm realm(cx, object);
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    // Collects the names first, so that deleting does not disturb the walk. Only the object's own
    // enumerable properties are listed; built-in classes on a global are not enumerable and stay.
    if (!JS_Enumerate(cx, object, &ids))
        throw ScriptException(u"Failed to evaluate script.");
    for (size_t i = 0; i < ids.length(); ++i) {
        JS::ObjectOpResult result;
        JS_DeletePropertyById(cx, object, ids[i], result);
    }
}

// The depth belongs to the thread's runtime, so this is also true while another context of the
// same thread runs.
bool ScriptScope::isRunning() const { return execution().runtime()->depth > 0; }

std::u16string scriptEngineVersion() { return fromUTF8(JS_GetImplementationVersion()); }

// Puts a backslash before each backslash and double quote: the text a"b becomes "a\"b".
std::u16string quoteScriptString(const std::u16string& text) {
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out + u"\"";
}

// The text is passed as an argument to "%s" and not as the format, so percent signs in it are
// kept. The error becomes the pending exception of the engine context.
void reportError(JSContext* native, const std::u16string& text) {
    JS_ReportErrorUTF8(native, "%s", toUTF8(text).c_str());
}
