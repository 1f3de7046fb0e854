#include "core/inspector_session.h"

#include <algorithm>

#include "core/engine.h"
#include "base/gfx/device.h"
#include "base/text/sjis.h"
#include "script/script_store.h"
#include "script/zks_disassembler.h"
#include "world/engine_state.h"

namespace qv {

namespace {
// Seconds of pass timings the frame panel's graph shows, at 60 passes a second.
constexpr std::size_t kTimingPasses = 300;
}  // namespace

void InspectorSession::setOpen(Engine& engine, bool open) {
    if (open == open_) return;
    open_ = open;
    if (open) {
        armScriptBreakpoints(engine);
        return;
    }
    // Closed: the debugger asks nothing and a cut-short step finishes in the next step, so the engine
    // runs as it does without an inspector.
    if (!armedWithoutUi_) {
        // Only the debugger's copy is cleared; scriptBreakpoints_ keeps its entries, and the next
        // opening arms them again.
        if (ScriptDebugger* d = debuggerOf(engine)) {
            d->breakpoints.clear();
            d->stopBeforeNext = false;
        }
        release();
    }
    // Nothing is recorded while closed, so old passes would otherwise stand next to new ones as if
    // no time lay between them.
    history_.clear();
}

void InspectorSession::halt(const std::string& reason) {
    halted_ = true;
    haltReason_ = reason;
}

void InspectorSession::armScriptBreakpoints(Engine& engine) {
    ScriptStore* store = scriptStoreOf(engine.state());
    // Without a store the breakpoints just stay in the session until a later call finds a loaded
    // program.
    if (!store || !breakpointsActive()) return;
    attachDebugger(*store).breakpoints = scriptBreakpoints_;
}

bool InspectorSession::toggleScriptBreakpoint(Engine& engine, int function, int instruction) {
    const ScriptBreakpoint b{function, instruction};
    const auto at = std::find(scriptBreakpoints_.begin(), scriptBreakpoints_.end(), b);
    // Worked out before the list changes, because push_back and erase both invalidate the
    // iterator.
    const bool set = at == scriptBreakpoints_.end();
    if (set) scriptBreakpoints_.push_back(b);
    else scriptBreakpoints_.erase(at);
    armScriptBreakpoints(engine);
    return set;
}

void InspectorSession::addScriptBreakpoint(Engine& engine, int function, int instruction) {
    // Must be set before arming: with the inspector closed, armScriptBreakpoints returns early
    // unless this flag is on.
    armedWithoutUi_ = true;
    const ScriptBreakpoint b{function, instruction};
    if (std::find(scriptBreakpoints_.begin(), scriptBreakpoints_.end(), b) == scriptBreakpoints_.end())
        scriptBreakpoints_.push_back(b);
    armScriptBreakpoints(engine);
}

bool InspectorSession::toggleFrameBreakpoint(int frame) {
    const auto at = std::find(frameBreakpoints_.begin(), frameBreakpoints_.end(), frame);
    if (at != frameBreakpoints_.end()) {
        frameBreakpoints_.erase(at);
        return false;
    }
    frameBreakpoints_.push_back(frame);
    // Kept in ascending order: adding 30 to 10 and 50 gives 10, 30, 50. Erasing keeps the order,
    // so only an insertion sorts.
    std::sort(frameBreakpoints_.begin(), frameBreakpoints_.end());
    return true;
}

void InspectorSession::beginPart() {
    if (open_) partStart_ = std::chrono::steady_clock::now();
}

void InspectorSession::endPart(float inspector::PassTimes::*part) {
    if (!open_) return;
    const auto now = std::chrono::steady_clock::now();
    // Adds rather than assigns, so a part timed twice in one pass shows its sum. The clock then
    // restarts: after a start at 0 ms, ends at 2 ms and 5 ms record 2 and 3.
    current_.*part += std::chrono::duration<float, std::milli>(now - partStart_).count();
    partStart_ = now;
}

void InspectorSession::endPass() {
    if (!open_) return;
    history_.push_back(current_);
    while (history_.size() > kTimingPasses) history_.pop_front();
}

const std::vector<inspector::FunctionView>& InspectorSession::listingOf(const ScriptStore& store) {
    std::size_t instructions = 0;
    for (const auto& fn : store.functions)
        if (fn) instructions += fn->instructions.size();
    // An empty program is keyed as null with zero counts, which equals the fields' initial values,
    // so it gets the empty listing without any disassembly.
    const void* functions = store.functions.empty() ? nullptr : store.functions.data();
    if (functions == listedFunctions_ && store.functions.size() == listedCount_ && instructions == listedInstructions_)
        return listing_;
    listedFunctions_ = functions;
    listedCount_ = store.functions.size();
    listedInstructions_ = instructions;
    listing_.clear();
    const ZksFile file = fileOfStore(store);
    for (std::size_t f = 0; f < store.functions.size(); ++f) {
        if (!store.functions[f]) continue;
        inspector::FunctionView fv;
        // The function's own number is stored because empty entries are skipped, so a place in the
        // listing can differ from it.
        fv.index = static_cast<int>(f);
        fv.name = sjisToUtf8(store.functions[f]->name.view());
        for (ZksListingLine& line : disassembleFunction(file, f)) fv.lines.push_back({line.instruction, std::move(line.text)});
        listing_.push_back(std::move(fv));
    }
    return listing_;
}

void InspectorSession::buildScript(Engine& engine) {
    inspector::ScriptView& out = view_.script;
    out = {};
    const ScriptStore* store = scriptStoreOf(engine.state());
    if (!store) return;
    const ScriptRuntime& rt = store->runtime;
    const ScriptDebugger* d = debuggerOf(*store);
    out.loaded = true;
    out.ended = rt.ended;
    out.stopped = d && d->stopped;
    out.currentFunction = rt.currentFunction;
    out.position = rt.position;
    out.budgetUsed = out.stopped ? d->stoppedExecuted : rt.lastStepExecuted;
    out.budget = kScriptStepBudget;
    out.variableCount = store->variableCount;
    out.breakpointHits = d ? d->hits : 0;
    // A pointer into the session's cache, not a copy; the next rebuild of the listing changes what
    // it shows.
    out.functions = &listingOf(*store);
    out.variables.reserve(kScriptVariableCapacity);
    // Lists the full capacity, not just the declared variables. Those past variableCount carry a
    // value and text but no name or type.
    for (int i = 0; i < kScriptVariableCapacity; ++i) {
        inspector::VariableView v;
        v.index = i;
        if (i < store->variableCount) {
            v.name = sjisToUtf8(store->variableNames[static_cast<std::size_t>(i)].view());
            v.type = store->variableTypes[static_cast<std::size_t>(i)];
        }
        v.value = store->variables[static_cast<std::size_t>(i)];
        v.text = sjisToUtf8(store->variableTexts[static_cast<std::size_t>(i)].view());
        out.variables.push_back(std::move(v));
    }
    const int depth = std::clamp(rt.callDepth, 0, kScriptCallDepthCapacity);
    for (int i = 0; i < depth; ++i) {
        inspector::CallView c;
        c.function = rt.callFunctions[static_cast<std::size_t>(i)];
        c.position = rt.callPositions[static_cast<std::size_t>(i)];
        // A function number the store can't resolve still gets its row, with the name left empty.
        if (const ScriptFunction* fn = store->function(c.function)) c.functionName = sjisToUtf8(fn->name.view());
        out.callStack.push_back(std::move(c));
    }
    for (const ScriptBreakpoint& b : scriptBreakpoints_) out.breakpoints.emplace_back(b.function, b.instruction);
}

const inspector::InspectorView& InspectorSession::buildView(Engine& engine) {
    buildMovieView(engine, view_.movie);
    view_.movie.frameBreakpoints = frameBreakpoints_;
    buildScript(engine);
    buildSlotsView(engine, view_.slots);
    view_.frame.history.assign(history_.begin(), history_.end());
    if (gfx::Device* device = engine.device()) {
        view_.frame.drawCalls = device->lastFrameDraws().drawCalls;
        view_.frame.vertices = device->lastFrameDraws().vertices;
    }
    measureContent(engine, view_.frame);
    if (inspector::InspectorSurface* ui = engine.platform().inspector) view_.frame.uiMs = ui->lastFrameMs();
    view_.halted = halted_;
    view_.haltReason = haltReason_;
    view_.rate = engine.state().clock.rate;
    return view_;
}

}  // namespace qv
