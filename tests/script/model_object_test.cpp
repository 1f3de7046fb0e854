#include <gtest/gtest.h>

#include "assets/slot_operations.h"
#include "tests/script/script_fixture.h"
#include "world/model_slot.h"

namespace qv::test {
namespace {

// A program of its own must be able to show what it loads: the model load makes the object of the same
// number when there is none, and leaves a placed object as it is.
TEST(ScriptModelObject, LoadingAModelMakesItsObjectOnce) {
    ScriptEngine e;
    ASSERT_TRUE(e.load("function main\n    model 3, \"a.zkp\"\n    position 3, 1, 2, 3\n"
                       "    model 3, \"b.zkp\"\n    yield\nend\n"));
    e.step();
    ASSERT_NE(e.engine.state().objectSlots[3], nullptr);
    EXPECT_EQ(e.engine.state().objectSlots[3]->modelIndex, 3);
    EXPECT_EQ(e.engine.state().objectSlots[3]->position.z, 3.0f);  // the second load kept the placement
    EXPECT_EQ(e.engine.state().objectSlots[4], nullptr);
    // A refused slot makes nothing.
    ScriptEngine refused;
    ASSERT_TRUE(refused.load("function main\n    model 300, \"a.zkp\"\n    yield\nend\n"));
    refused.step();
    for (const auto& o : refused.engine.state().objectSlots) EXPECT_EQ(o, nullptr);
}

}  // namespace
}  // namespace qv::test
