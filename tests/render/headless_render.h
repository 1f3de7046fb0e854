#pragma once
// A render session over a data folder, headless, with the machine's services: what the tool's render
// and export run, for tests that look at the frames of whole content.
#include <string>

#include "base/result.h"
#include "platform/system_services.h"
#include "tools/commands/render_session.h"

namespace qv::test {

struct HeadlessRender {
    SystemServices services;  // outlives the session that holds them
    tools::RenderSession session;

    Result open(const std::string& dataDir) {
        tools::RenderSessionOptions options;
        services.attachTo(options.services.backends);
        options.dataDir = dataDir;
        return session.open(options);
    }
};

}  // namespace qv::test
