#pragma once
// A small object layer over the JavaScript engine: runtimes and contexts,
// evaluating, compiling and running script texts, script values as Variants,
// properties, native functions and objects, the script class "Engine", and the
// engine's reports passed on to a listener.
//
// One engine context serves each thread (RuntimeContext); each ExecutionContext
// is a fresh global of its own, so nothing one evaluation defines is seen by the
// next. Everything fails by throwing ScriptException.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Reference.h"
#include "base/ReferenceCountable.h"
#include "base/Variant.h"

struct JSContext;
struct JSClass;
class JSObject;
namespace JS {
class Value;
}

class ScriptException : public Exception {
public:
    explicit ScriptException(const std::u16string& text);
};

// Starts the engine for the process (once; later calls answer the first
// answer). Runtimes start it themselves when nobody did.
bool initializeScriptEngine();

struct ScriptSourceLocation {
    std::u16string file;
    int32_t line = 0;
    // "file:line".
    std::u16string toText() const;
};

class ScriptListener {
public:
    virtual ~ScriptListener() = default;
    virtual void exceptionReported(const std::u16string& message, uint32_t errorNumber,
                                   const ScriptSourceLocation& location) = 0;
    virtual void errorReported(const std::u16string& message, uint32_t errorNumber,
                               const ScriptSourceLocation& location) = 0;
    virtual void warningReported(const std::u16string& message, uint32_t errorNumber,
                                 const ScriptSourceLocation& location) = 0;
    // Asked from time to time while a script runs; false stops it.
    virtual bool shouldContinue(const std::u16string& text, const ScriptSourceLocation& location) = 0;
};

enum ScriptValueType : int32_t {
    SCRIPT_OTHER = 0,
    SCRIPT_UNDEFINED = 1,
    SCRIPT_OBJECT = 2,
    SCRIPT_FUNCTION = 3,
    SCRIPT_BOOLEAN = 4,
    SCRIPT_NUMBER = 5,
    SCRIPT_STRING = 6,
};

class ExecutionContext;
class ScriptScope;

// The calling thread's engine context, with the execution contexts alive in it.
class RuntimeContext : public ReferenceCountable {
public:
    // The engine heap limit: the engine does not start with less than 8 MiB.
    static constexpr uint32_t kDefaultLimit = 32u << 20;

    // The thread's runtime, made with the limit on first use.
    static Reference<RuntimeContext> create(uint32_t maxBytes);
    ~RuntimeContext() override;

    uint32_t contextCount() const { return static_cast<uint32_t>(live.size()); }
    std::vector<Reference<ExecutionContext>> contexts() const;
    JSContext* native() const { return context; }
    // The execution context whose script runs now (for the engine's callbacks),
    // set for the length of a run.
    ExecutionContext* runningContext() const { return running; }
    void enter(ExecutionContext* context);
    void leave(ExecutionContext* previous);
    // While a listener's script runs: the engine is asked to call back every
    // few milliseconds (counted, so runs may nest).
    void startTicking();
    void stopTicking();

private:
    friend class ExecutionContext;
    friend class ScriptScope;
    explicit RuntimeContext(JSContext* context);

    struct Ticker;
    JSContext* context;
    std::unique_ptr<Ticker> ticker;
    std::vector<ExecutionContext*> live;
    // The execution context whose script runs now, for the engine's callbacks.
    ExecutionContext* running = nullptr;
    uint32_t depth = 0;
    uint32_t released = 0;
};

class ExecutionContext : public ReferenceCountable {
public:
    // A fresh global in the runtime (the thread's own when empty).
    static Reference<ExecutionContext> create(const Reference<RuntimeContext>& runtime,
                                              uint32_t stackChunkSize);
    // The execution context whose script runs on the native context.
    static Reference<ExecutionContext> fromNative(JSContext* native);
    ~ExecutionContext() override;

    ScriptScope globalScope();
    void setListener(ScriptListener* listener) { this->listener = listener; }
    ScriptListener* getListener() const { return listener; }
    // Runs a script file (UTF-16 code units, at most 1 MiB) in the global scope.
    void loadScript(const std::u16string& path);
    // A failed operation leaves its exception pending in this context until cleared.
    void clearPendingException();
    bool hasPendingException() const;
    // Moves the engine's pending exception into this context.
    void takePendingException();
    void collectGarbage();
    void maybeCollectGarbage();
    // Keeps a script object alive as long as this context.
    void protect(JSObject* object);
    void reportError(const std::u16string& text);
    const Reference<RuntimeContext>& runtime() const { return runtimeContext; }
    uint32_t branchCount() const { return branches; }
    // What the context's objects and strings take now, on the engine heap and
    // outside it (array elements, buffers, long strings), in bytes.
    uint64_t memoryInUse();
    // A bound on memoryInUse (0: none): a script of the context that passes it,
    // while its listener is asked, is stopped as if the listener said so.
    void setMemoryLimit(uint64_t bytes) { memoryLimit = bytes; }
    uint64_t getMemoryLimit() const { return memoryLimit; }
    bool memoryLimitReached() const { return limitReached; }
    // Asked by the engine while a script of this context runs: the memory
    // bound, then the listener, decide whether it goes on.
    bool onInterrupt();

private:
    friend class ScriptScope;
    struct Roots;
    explicit ExecutionContext(Reference<RuntimeContext> runtime);

    Reference<RuntimeContext> runtimeContext;
    std::unique_ptr<Roots> roots;
    ScriptListener* listener = nullptr;
    uint32_t branches = 0;
    uint64_t memoryLimit = 0;
    bool limitReached = false;
};

// A script compiled in a context.
class CompiledScriptContext : public ReferenceCountable {
public:
    ~CompiledScriptContext() override;

private:
    friend class ScriptScope;
    struct Root;
    Reference<ExecutionContext> context;
    std::unique_ptr<Root> script;
};

// A script object held for the native side; it roots nothing.
class ObjectContext : public ReferenceCountable {
public:
    explicit ObjectContext(JSObject* object) : object(object) {}
    JSObject* object;
};

// Base of the native objects behind script objects.
class ScriptObject : public DynamicObject {};

// The native side of an object of the script class "Engine".
class Engine : public ScriptObject {
public:
    // The context it was made in. Not owned: the script object it stands behind
    // lives in that context's global, so owning it would keep both forever.
    ExecutionContext* context = nullptr;
};

using NativeFunction = bool (*)(JSContext* context, unsigned argumentCount, JS::Value* values);

// The operations on one script object of a context.
class ScriptScope {
public:
    ScriptScope() = default;

    bool isEmpty() const { return !context; }
    // The scope's object as the engine holds it now.
    JSObject* getObject() const;
    Reference<RuntimeContext> runtime() const;

    Variant evaluate(const std::u16string& text, const ScriptSourceLocation& location);
    ScriptValueType evaluateType(const std::u16string& text);
    bool evaluateBoolean(const std::u16string& text);
    ScriptScope evaluateObject(const std::u16string& text);
    void setPropertyFromScript(const std::u16string& name, const std::u16string& text);
    // Attributes: 1 enumerate, 2 read-only, 4 permanent; other bits are dropped.
    void definePropertyFromScript(const std::u16string& name, const std::u16string& text,
                                  uint32_t attributes);
    Variant getProperty(const std::u16string& name);
    bool isPropertyDefined(const std::u16string& name);
    void deleteProperty(const std::u16string& name);
    void defineFunction(const std::u16string& name, NativeFunction function, uint32_t argumentCount);
    ScriptScope defineObject(const std::u16string& name, const JSClass* classRecord, uint32_t attributes);
    ScriptScope defineEngineObject();
    Reference<CompiledScriptContext> compile(const std::u16string& text,
                                             const ScriptSourceLocation& location);
    Variant execute(const Reference<ReferenceCountable>& compiledScript);
    Variant callFunction(const std::string& name);
    // At most 15 arguments.
    Variant callFunction(const std::string& name, const std::vector<Variant>& arguments);
    void clear();
    bool isRunning() const;

private:
    friend class ExecutionContext;
    // `root` is the context's rooted slot of the object: the collector may move it.
    ScriptScope(Reference<ReferenceCountable> context, void* root)
        : context(std::move(context)), root(root) {}
    ExecutionContext& execution() const;

    Reference<ReferenceCountable> context;
    void* root = nullptr;
};

// The engine's version text.
std::u16string scriptEngineVersion();
// The text as a script string literal in double quotes.
std::u16string quoteScriptString(const std::u16string& text);
// Reports an error on a native context (a per cent sign stays as it is).
void reportError(JSContext* native, const std::u16string& text);
