/*
 * Checks that a model and the object that shows it are made separately, first in the slot tables
 * and then in the draw calls. The first tests step a program on an engine without a device and
 * look at the slots. ScriptScene instead installs a loader that builds one triangle, runs one
 * step, draws the objects on a recording device and counts the triangles sent.
 */
#include <gtest/gtest.h>

#include "assets/slot_operations.h"
#include "base/gfx/recording_device.h"
#include "script/script_program.h"
#include "script/script_store.h"
#include "render/model_drawing.h"
#include "tests/render/render_fixture.h"
#include "tests/script/script_fixture.h"
#include "world/model_slot.h"

namespace qv::test {
namespace {

// Loading a model fills its slot and nothing else: the object opcodes on the object of that number do
// nothing until the program makes it with `object`.
TEST(ScriptModelObject, LoadingAModelMakesNoObject) {
    ScriptEngine e;
    ASSERT_TRUE(e.load("function main\n    model 3, \"a.zkp\"\n    position 3, 1, 2, 3\n    yield\n"
                       "    object 3\n    position 3, 1, 2, 3\n    model 3, \"b.zkp\"\n    yield\nend\n"));
    e.step();
    ASSERT_NE(e.engine.state().modelSlots[3], nullptr);
    // The first position opcode has already run by now, so it too must not have created an object.
    for (const auto& o : e.engine.state().objectSlots) EXPECT_EQ(o, nullptr);
    e.step();
    ASSERT_NE(e.engine.state().objectSlots[3], nullptr);
    EXPECT_EQ(e.engine.state().objectSlots[3]->modelIndex, 3);
    EXPECT_EQ(e.engine.state().objectSlots[3]->position.z, 3.0f);  // the second load left the placement
    EXPECT_EQ(e.engine.state().objectSlots[4], nullptr);
}

// 512 is the first number past the table. The opcode refuses it without a message, whereas calling
// ObjectInit directly with 512 shows one.
TEST(ScriptModelObject, AnObjectNumberOutsideTheTableMakesNothing) {
    for (const char* number : {"512", "-1", "100000"}) {
        SCOPED_TRACE(number);
        ScriptEngine e;
        ASSERT_TRUE(e.load(std::string("function main\n    object ") + number + "\n    yield\nend\n"));
        e.step();
        for (const auto& o : e.engine.state().objectSlots) EXPECT_EQ(o, nullptr);
        EXPECT_TRUE(e.messages.shown.empty());
    }
}

// The object pass over what a program leaves: its loader puts a triangle into the slot it names.
struct ScriptScene : testing::RenderFixture {
    long trianglesDrawn(const std::string& program) {
        ScriptStore& s = createStore(*engine);
        // The loader must be in place before the step runs the program. It writes into the slot it
        // is given, so that slot has to exist by the time it is called.
        s.loaders.loadModel = [this](EngineContext&, int slot, const std::string&) {
            ModelSlot& m = *st().modelSlots[slot];
            for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}}) {
                m.positions.push_back(p);
                m.normals.push_back(Vec3{0, 0, 1});
                m.uvs.push_back(Vec2{p.x, p.y});
                m.colours.push_back(Vec4{255, 255, 255, 255});
                m.weights.push_back(VertexWeight{0, 0, 1.0f, 0});
            }
            // The counts are stored apart from the vectors and must be set to match them.
            m.positionCount = m.normalCount = m.uvCount = m.colourCount = 3;
            addFace(m, {0, 1, 2});
            return true;
        };
        // The number gives each program of a fixture a folder of its own.
        const auto dir = makeTempFolder("script-scene-" + std::to_string(++programs_));
        writeFile(dir / "Program.ZKS", assemble(program));
        EXPECT_TRUE(readScriptFile(*engine, (dir / "Program.ZKS").string()).ok());
        runStep(*engine);
        // Calls recorded up to here are dropped, so that only those of the object pass are
        // counted.
        device.clearCalls();
        drawObjects(*engine);
        long n = 0;
        // Argument 1 of DrawPrimitiveUP is the number of primitives, so the sum counts triangles
        // and not draw calls.
        for (const gfx::CallRecord* c : device.named("DrawPrimitiveUP")) n += c->u(1);
        return n;
    }

private:
    int programs_ = 0;
};

TEST_F(ScriptScene, AModelLoadedWithoutAnObjectIsNotShown) {
    EXPECT_EQ(trianglesDrawn("function main\n    model 0, \"a.zkp\"\n    yield\nend\n"), 0);
}

TEST_F(ScriptScene, TheObjectAProgramMakesShowsItsModel) {
    EXPECT_EQ(trianglesDrawn("function main\n    model 0, \"a.zkp\"\n    object 0\n    yield\nend\n"), 1);
}

}  // namespace
}  // namespace qv::test
