#pragma once
// The base of a record that one subsystem keeps for itself in the engine state; its own header so that
// the subsystem's record does not bring in the whole state.

namespace qv {

// A record that one subsystem keeps for itself (the script store, the skinning scratch, the renderer's
// buffers): the state owns it and releases it with the engine, but only that subsystem knows its type and
// reaches it through its own accessor.
struct SubsystemRecord {
    virtual ~SubsystemRecord() = default;
};

}  // namespace qv
