/*
 * Draws lit, textured triangles with direct OpenGL calls into an off-screen framebuffer, setting
 * most state once in the constructor and leaving it bound. A frame is beginFrame, then the draws,
 * then endFrame, which blocks until the GPU is done. The draw calls rely on beginFrame having made
 * the context current and bound the framebuffer. One vertex array object serves both vertex
 * layouts: between draws it describes the streaming buffer, and drawMesh switches it to the mesh
 * and back. A mesh has to be set before it is drawn.
 */
#include "platform/gfx/gl_raw_baseline.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/gfx/gl_context.h"

namespace qv::gfx {

namespace {

// Y is negated and depth remapped from [0, 1] to [-1, 1], so row 0 is the top of the picture. The
// normal goes through the world-view matrix itself, which is right for rotation and uniform scale
// because it is normalized afterwards. A normal facing the light gets 0.125 + 1 = 1.125 times its
// colour, which the RGBA8 target clamps.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec3 aNormal;
layout(location = 4) in vec4 aDiffuse;
layout(location = 6) in vec2 aTex;
uniform mat4 uWorldView;
uniform mat4 uProj;
uniform vec3 uLightDir;
out vec4 vColor;
out vec2 vTex;
void main() {
  vec3 p = (uWorldView * vec4(aPos, 1.0)).xyz;
  vec3 n = normalize(mat3(uWorldView) * aNormal);
  vColor = vec4(aDiffuse.rgb * (0.125 + max(dot(n, uLightDir), 0.0)), aDiffuse.a);
  vec4 c = uProj * vec4(p, 1.0);
  gl_Position = vec4(c.x, -c.y, 2.0 * c.z - c.w, c.w);
  vTex = aTex;
}
)";

const char* kFs = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vTex) * vColor;
  fragColor = c;
}
)";

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

class Baseline final : public RawGlBaseline {
public:
    // The context must already be current here, as the constructor does not make it so. The vertex
    // array object comes first because a core profile accepts no attribute setup without one, and
    // it stays bound for the object's life.
    Baseline(std::unique_ptr<GlContext> c, std::uint32_t w, std::uint32_t h) : context_(std::move(c)), w_(w), h_(h) {
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        program_ = glCreateProgram();
        GLuint vs = compile(GL_VERTEX_SHADER, kVs), fs = compile(GL_FRAGMENT_SHADER, kFs);
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        // Attached shaders are only marked for deletion; they go away with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        glUseProgram(program_);
        worldView_ = glGetUniformLocation(program_, "uWorldView");
        const GLint proj = glGetUniformLocation(program_, "uProj");
        // Stored by columns. The 1 at index 11 copies view z into w, so the camera looks along +z.
        // At z = 1 the depth is 1.0000154 - 1.0000154 = 0, and it reaches 1 at a z of about
        // 65,000.
        const float p[16] = {1.81f, 0, 0, 0, 0, 2.41f, 0, 0, 0, 0, 1.0000154f, 1, 0, 0, -1.0000154f, 0};
        glUniformMatrix4fv(proj, 1, GL_FALSE, p);
        glUniform3f(glGetUniformLocation(program_, "uLightDir"), 0.0f, 0.0f, -1.0f);
        glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
        glGenTextures(2, textures_);
        // Both textures hold the same white texels, so switching between them exercises the bind
        // without changing the picture.
        const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        for (GLuint t : textures_) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        glGenBuffers(1, &stream_);
        glBindBuffer(GL_ARRAY_BUFFER, stream_);
        glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(w), GLsizei(h));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // GL's default front face is counter-clockwise. The flipped y reverses winding, so the
        // triangles kept are those that look clockwise in the picture with row 0 at the top.
        glEnable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, GLsizei(w), GLsizei(h));
    }
    ~Baseline() override {
        // GL deletes names in whichever context is current, so this one is selected first.
        // context_ is a member and outlives the destructor's body.
        context_->makeCurrent();
        glDeleteProgram(program_);
        glDeleteTextures(2, textures_);
        glDeleteBuffers(1, &stream_);
        if (meshVbo_) glDeleteBuffers(1, &meshVbo_);
        if (meshIbo_) glDeleteBuffers(1, &meshIbo_);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteVertexArrays(1, &vao_);
    }

    void beginFrame() override {
        context_->makeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The stream has to be bound before streamAttribs, as each attribute pointer records the
        // buffer bound at that moment. The write position is not rewound, so a new frame does not
        // overwrite vertices just submitted.
        glBindBuffer(GL_ARRAY_BUFFER, stream_);
        streamAttribs(0);
    }

    void drawUserVertices(const void* v, std::uint32_t count, const Matrix& world, int texture, bool blend) override {
        glUniformMatrix4fv(worldView_, 1, GL_FALSE, world.m);
        glBindTexture(GL_TEXTURE_2D, textures_[texture & 1]);
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        const std::uint32_t bytes = count * 40;
        // When the batch does not fit in the remainder, fresh storage replaces the old, letting
        // pending draws keep their data without a stall. At 40 bytes a vertex the 4 MiB buffer
        // holds 104857 vertices, which is also the limit for one call; batches of 1000 wrap on the
        // 105th.
        if (streamPos_ + bytes > streamCapacity_) {
            glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
            streamPos_ = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(streamPos_), bytes, v);
        // The position only grows by multiples of 40, so the division is exact and the attribute
        // pointers can stay at offset 0.
        glDrawArrays(GL_TRIANGLES, GLint(streamPos_ / 40), GLsizei(count));
        streamPos_ += bytes;
    }

    // Leaves the mesh's buffer bound to GL_ARRAY_BUFFER, so call it before beginFrame, which binds
    // the stream again. Calling it again replaces the mesh and reuses the buffer names.
    void setMesh(const void* vertices, std::uint32_t vertexBytes, const std::uint32_t* indices,
                 std::uint32_t indexCount) override {
        context_->makeCurrent();
        if (!meshVbo_) glGenBuffers(1, &meshVbo_);
        if (!meshIbo_) glGenBuffers(1, &meshIbo_);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount) * 4, indices, GL_STATIC_DRAW);
        indexCount_ = indexCount;
    }

    void drawMesh(const Matrix& world) override {
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
        glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 36, reinterpret_cast<void*>(24));
        glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(28));
        glUniformMatrix4fv(worldView_, 1, GL_FALSE, world.m);
        glBindTexture(GL_TEXTURE_2D, textures_[0]);
        glDisable(GL_BLEND);
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount_), GL_UNSIGNED_INT, nullptr);
        // drawUserVertices uploads to whatever is bound here and assumes the 40-byte layout, so
        // both are put back.
        glBindBuffer(GL_ARRAY_BUFFER, stream_);
        streamAttribs(0);
    }

    void endFrame() override { glFinish(); }

private:
    // Offsets 0, 12, 24 and 32 are position, normal, diffuse and texture coordinates; the four
    // specular bytes at 28 are skipped. GL_BGRA matches the byte order of a Direct3D colour in
    // memory.
    void streamAttribs(std::uintptr_t base) {
        for (GLuint a : {0u, 3u, 4u, 6u}) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(base));
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(base + 12));
        glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 40, reinterpret_cast<void*>(base + 24));
        glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, 40, reinterpret_cast<void*>(base + 32));
    }

    std::unique_ptr<GlContext> context_;
    std::uint32_t w_, h_;
    GLuint vao_ = 0, program_ = 0, stream_ = 0, fbo_ = 0, rb_[2] = {0, 0}, textures_[2] = {0, 0};
    GLuint meshVbo_ = 0, meshIbo_ = 0;
    GLint worldView_ = -1;
    std::uint32_t streamCapacity_ = 4u << 20, streamPos_ = 0, indexCount_ = 0;
};

}  // namespace

Result RawGlBaseline::create(std::uint32_t width, std::uint32_t height, std::unique_ptr<RawGlBaseline>& out) {
    out.reset();
    std::unique_ptr<GlContext> context;
    if (Result made = createHeadlessGlContext(context); !made) return made;
    out = std::make_unique<Baseline>(std::move(context), width, height);
    return Result::success();
}

void finishCurrentGl() { glFinish(); }

}  // namespace qv::gfx
