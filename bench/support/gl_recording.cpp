// Each GL function the device calls is hooked in epoxy's table of pointers: the hook calls the function,
// then keeps what the replay needs (the arguments, the bytes pointed to, the names made). A query is not
// hooked: its answer only steered the device. The replay makes its own objects and maps the recorded
// names onto them; uniform locations are the same for the same sources in the same driver, and the
// replay checks that they are.
#include "bench/support/gl_recording.h"

#include <epoxy/gl.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gl_context.h"

namespace qv::bench {

namespace {

// What the replay knows of its own objects: a map for each kind of object from the name the device
// was given to the name the replay's context gave. The kinds need maps of their own because GL
// numbers them separately, so texture 3 and buffer 3 can both exist. One Names lives through the
// setup and the frames after it, so a frame finds the objects made before it.
struct Names {
    std::unordered_map<GLuint, GLuint> textures, buffers, framebuffers, renderbuffers, vertexArrays, samplers,
        programs, shaders;
    std::vector<std::uint8_t> readBack;
    int mismatches = 0;  // uniform locations that differ, names never made

    // Name 0 is passed on as 0 and never counted: it means "unbind" or the default object, which
    // the replay's context has too. A name missing from the map adds a mismatch and becomes 0, so
    // the call is still made, but on no object of the replay's.
    GLuint of(std::unordered_map<GLuint, GLuint>& map, GLuint name) {
        if (name == 0) return 0;
        auto it = map.find(name);
        if (it != map.end()) return it->second;
        ++mismatches;
        return 0;
    }
};

using Call = std::function<void(Names&)>;

}  // namespace

// The list that the hooks fill and Replay later takes over. A call's index in it is its position
// in time, which is what size() and the replay's begin and end refer to.
struct GlRecording::Calls {
    std::vector<Call> calls;
    // The alignments in force at the moment of recording, starting at 4 as a new GL context does.
    // They decide how many bytes a picture takes, so hookPixelStore must keep them current.
    GLint unpackAlignment = 4, packAlignment = 4;
    // One entry for each installed hook, which puts the slot's own function back. It is run and
    // emptied by stop().
    std::vector<std::function<void()>> unhook;
};

namespace {

// The hooks are plain functions with GL's own signatures and can carry no state, so they find
// their list through this pointer. It must be set while a hook is installed.
GlRecording::Calls* recording = nullptr;  // the one running: epoxy's table is the process's

// The pointer epoxy's slot held before the hook: its resolver, until the first call resolves it.
template <auto* Slot>
struct Original {
    // A static of the template, so each slot has its own copy. It is reread from the slot after
    // every call, which is how the resolved function replaces the resolver.
    static inline std::remove_pointer_t<decltype(Slot)> fn = nullptr;
};

// Calls what the slot held before the hook. Epoxy's resolver calls through the slot once it has put
// the real function there, so the slot holds the resolver during the call and the hook again after it.
template <auto* Slot, typename Hook, typename... A>
auto callOriginal(Hook hook, A... a) {
    *Slot = Original<Slot>::fn;
    // The destructor puts the hook back after the return value has been formed, so the same return
    // statement serves functions that return void and functions that return a name.
    struct Rehook {
        Hook hook;
        ~Rehook() {
            // On a first call the slot held the resolver and now holds the real function. Keeping
            // that here makes the second call go straight to it, and lets the unhooking leave the
            // resolved function behind.
            Original<Slot>::fn = *Slot;
            *Slot = hook;
        }
    } rehook{hook};
    return Original<Slot>::fn(a...);
}

template <auto* Slot, typename Hook>
void install(Hook hook) {
    // A slot may be hooked once at a time. A second install would save the hook itself as the
    // original, and callOriginal would then call the hook without end.
    Original<Slot>::fn = *Slot;
    *Slot = hook;
    // The lambda reads fn when it runs, not now, so it restores the function found since and not
    // the resolver seen at installation.
    recording->unhook.push_back([] { *Slot = Original<Slot>::fn; });
}

// Hooks call this after the real function, so names that GL has just made are known and can go
// into the recorded call.
void record(Call call) { recording->calls.push_back(std::move(call)); }

// A call whose arguments are all values: replayed as it was made.
template <auto* Slot, typename Fn = std::remove_pointer_t<decltype(Slot)>>
struct Plain;
// Matches the type of the function pointer in the slot to get its argument list, so one template
// fits all listed functions that return nothing. A pointer argument is kept as a bare value, which
// is right for offsets into a bound buffer; a function that reads memory through its pointer needs
// a hook that copies the bytes.
template <auto* Slot, typename... A>
struct Plain<Slot, void (*)(A...)> {
    static void hook(A... a) {
        callOriginal<Slot>(&hook, a...);
        // The replay calls through the slot too, so the hooks must be gone by then, or it would
        // record itself. GlReplay::create stops the recording first for that reason.
        record([a...](Names&) { (*Slot)(a...); });
    }
    static void hookIn() { install<Slot>(&hook); }
};

// Binds of one kind of name, the name last: glBindTexture(target, name), glBindSampler(unit, name).
template <auto* Slot, std::unordered_map<GLuint, GLuint> Names::*Map>
struct BindName {
    // The first parameter also serves for glBindSampler's unit, since GLenum and GLuint are the
    // same type. The name is looked up when the call is replayed, because the replay's object does
    // not exist yet at recording.
    static void hook(GLenum target, GLuint name) {
        callOriginal<Slot>(&hook, target, name);
        record([target, name](Names& n) { (*Slot)(target, n.of(n.*Map, name)); });
    }
    static void hookIn() { install<Slot>(&hook); }
};
template <auto* Slot, std::unordered_map<GLuint, GLuint> Names::*Map>
struct OneName {
    static void hook(GLuint name) {
        callOriginal<Slot>(&hook, name);
        record([name](Names& n) { (*Slot)(n.of(n.*Map, name)); });
    }
    static void hookIn() { install<Slot>(&hook); }
};

// glGen*(n, names) and glDelete*(n, names).
template <auto* Slot, std::unordered_map<GLuint, GLuint> Names::*Map>
struct Gen {
    // The array is read after the call, since GL fills it. If the device was given 5 and 6 and the
    // replay gets 1 and 2, the map then holds 5 to 1 and 6 to 2. A number GL hands out again after
    // a deletion simply overwrites its entry.
    static void hook(GLsizei count, GLuint* names) {
        callOriginal<Slot>(&hook, count, names);
        std::vector<GLuint> made(names, names + count);
        record([made](Names& n) {
            std::vector<GLuint> mine(made.size());
            (*Slot)(GLsizei(mine.size()), mine.data());
            for (std::size_t i = 0; i < made.size(); ++i) (n.*Map)[made[i]] = mine[i];
        });
    }
    static void hookIn() { install<Slot>(&hook); }
};
template <auto* Slot, std::unordered_map<GLuint, GLuint> Names::*Map>
struct Delete {
    // The numbers are copied because the caller's array may be gone by the replay.
    static void hook(GLsizei count, const GLuint* names) {
        callOriginal<Slot>(&hook, count, names);
        std::vector<GLuint> gone(names, names + count);
        record([gone](Names& n) {
            std::vector<GLuint> mine;
            // Each name is translated before its entry is erased; the other order would lose the
            // replay's object. After that, a use of the old number counts as a mismatch until it
            // is made again.
            for (GLuint g : gone) {
                mine.push_back(n.of(n.*Map, g));
                (n.*Map).erase(g);
            }
            (*Slot)(GLsizei(mine.size()), mine.data());
        });
    }
    static void hookIn() { install<Slot>(&hook); }
};

// glUniform*v(location, count, values) with `per` values an element.
template <auto* Slot, typename T, int per>
struct UniformArray {
    // The values are copied, count times per of them: glUniform4fv with a count of 3 keeps 12
    // floats. The location is replayed unchanged, which rests on the check in hookUniformLocation.
    static void hook(GLint location, GLsizei count, const T* values) {
        callOriginal<Slot>(&hook, location, count, values);
        std::vector<T> kept(values, values + std::size_t(count) * per);
        record([location, count, kept](Names&) { (*Slot)(location, count, kept.data()); });
    }
    static void hookIn() { install<Slot>(&hook); }
};
template <auto* Slot, int per>
struct UniformMatrices {
    // Here per is the size of one matrix, 9 or 16, so two 4 x 4 matrices keep 32 floats. The
    // transpose flag is replayed with them, so the values stay in the order given.
    static void hook(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
        callOriginal<Slot>(&hook, location, count, transpose, values);
        std::vector<GLfloat> kept(values, values + std::size_t(count) * per);
        record([location, count, transpose, kept](Names&) { (*Slot)(location, count, transpose, kept.data()); });
    }
    static void hookIn() { install<Slot>(&hook); }
};

std::size_t bytesPerPixel(GLenum format, GLenum type) {
    // Packed types hold a whole pixel in one value, so the format plays no part and the function
    // returns at once.
    switch (type) {
        case GL_UNSIGNED_SHORT_5_6_5: case GL_UNSIGNED_SHORT_5_6_5_REV: case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_4_4_4_4_REV: case GL_UNSIGNED_SHORT_5_5_5_1: case GL_UNSIGNED_SHORT_1_5_5_5_REV: return 2;
        case GL_UNSIGNED_INT_8_8_8_8: case GL_UNSIGNED_INT_8_8_8_8_REV: case GL_UNSIGNED_INT_2_10_10_10_REV:
        case GL_UNSIGNED_INT_24_8: case GL_UNSIGNED_INT_10F_11F_11F_REV: return 4;
        default: break;
    }
    // From here the type gives the size of one component and the format the number of components:
    // GL_RGB of GL_UNSIGNED_BYTE is 3 bytes, GL_RGBA of GL_HALF_FLOAT is 8. Formats not named
    // below count as one component, such as GL_RED.
    const std::size_t size = (type == GL_UNSIGNED_BYTE || type == GL_BYTE) ? 1
                             : (type == GL_UNSIGNED_SHORT || type == GL_SHORT || type == GL_HALF_FLOAT) ? 2 : 4;
    switch (format) {
        case GL_RG: case GL_RG_INTEGER: return 2 * size;
        case GL_RGB: case GL_BGR: case GL_RGB_INTEGER: return 3 * size;
        case GL_RGBA: case GL_BGRA: case GL_RGBA_INTEGER: return 4 * size;
        default: return size;
    }
}

// The bytes a w x h picture takes under `alignment`: the last row unpadded, as GL reads it.
std::size_t pictureBytes(GLsizei w, GLsizei h, GLenum format, GLenum type, GLint alignment) {
    if (w <= 0 || h <= 0) return 0;
    const std::size_t row = std::size_t(w) * bytesPerPixel(format, type);
    const std::size_t a = std::size_t(alignment > 0 ? alignment : 4);
    // Rows are rounded up to the alignment, except the last. A 3 x 2 picture of GL_RGB bytes under
    // alignment 4 has rows of 9 bytes, padded to 12, and takes 12 + 9 = 21. Counting padding after
    // the last row would read past the end of a tightly sized source.
    return (row + a - 1) / a * a * std::size_t(h - 1) + row;
}

std::vector<std::uint8_t> bytesOf(const void* data, std::size_t size) {
    if (!data) return {};
    const auto* p = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(p, p + size);
}
// Null and empty differ: a null pointer asks GL for storage without contents. The vector alone
// cannot tell them apart, as its data() may or may not be null when it is empty, hence the flag.
const void* dataOf(const std::vector<std::uint8_t>& bytes, bool given) { return given ? bytes.data() : nullptr; }

// Besides being replayed, the alignment is noted for the byte counts of later pictures. The replay
// must set it as well, because the kept bytes still have the row padding of the recorded call.
void hookPixelStore(GLenum pname, GLint value) {
    callOriginal<&epoxy_glPixelStorei>(&hookPixelStore, pname, value);
    if (pname == GL_UNPACK_ALIGNMENT) recording->unpackAlignment = value;
    if (pname == GL_PACK_ALIGNMENT) recording->packAlignment = value;
    record([pname, value](Names&) { epoxy_glPixelStorei(pname, value); });
}

// The contents are copied whole, so the replay uploads the same bytes although the caller's memory
// has changed or gone since. Only the flag is captured, not the pointer.
void hookBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    callOriginal<&epoxy_glBufferData>(&hookBufferData, target, size, data, usage);
    std::vector<std::uint8_t> kept = bytesOf(data, std::size_t(size));
    const bool given = data != nullptr;
    record([=](Names&) { epoxy_glBufferData(target, size, dataOf(kept, given), usage); });
}

void hookBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    callOriginal<&epoxy_glBufferSubData>(&hookBufferSubData, target, offset, size, data);
    std::vector<std::uint8_t> kept = bytesOf(data, std::size_t(size));
    record([=](Names&) { epoxy_glBufferSubData(target, offset, size, kept.data()); });
}

void hookTexImage(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                  GLenum type, const void* data) {
    callOriginal<&epoxy_glTexImage2D>(&hookTexImage, target, level, internal, w, h, border, format, type, data);
    // The size uses the alignment in force now, not the one at the end of the recording. The data
    // is read as memory, so this needs an upload without a pixel unpack buffer, where the pointer
    // would be an offset.
    std::vector<std::uint8_t> kept = bytesOf(data, pictureBytes(w, h, format, type, recording->unpackAlignment));
    const bool given = data != nullptr;
    record([=](Names&) { epoxy_glTexImage2D(target, level, internal, w, h, border, format, type, dataOf(kept, given)); });
}

void hookTexSubImage(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                     const void* data) {
    callOriginal<&epoxy_glTexSubImage2D>(&hookTexSubImage, target, level, x, y, w, h, format, type, data);
    std::vector<std::uint8_t> kept = bytesOf(data, pictureBytes(w, h, format, type, recording->unpackAlignment));
    record([=](Names&) { epoxy_glTexSubImage2D(target, level, x, y, w, h, format, type, kept.data()); });
}

// Read into memory of the replay's own: the frame's end waits for its drawing as the device's does.
void hookReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* data) {
    callOriginal<&epoxy_glReadPixels>(&hookReadPixels, x, y, w, h, format, type, data);
    const std::size_t bytes = pictureBytes(w, h, format, type, recording->packAlignment);
    record([=](Names& n) {
        // Frames that read the same size reuse the memory, so an allocation does not enter the
        // time of later frames. With several reads in a frame, the last one is what readBack()
        // shows.
        if (n.readBack.size() != bytes) n.readBack.resize(bytes);
        epoxy_glReadPixels(x, y, w, h, format, type, n.readBack.data());
    });
}

void hookShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    callOriginal<&epoxy_glShaderSource>(&hookShaderSource, shader, count, strings, lengths);
    // The pieces are joined into one text, so the replay passes a single string ended by its null.
    // A missing length array or a negative length means the piece ends at its own null: "ab" and
    // "cd" with lengths 1 and -1 give "acd".
    std::string text;
    for (GLsizei i = 0; i < count; ++i)
        text += lengths && lengths[i] >= 0 ? std::string(strings[i], std::size_t(lengths[i])) : std::string(strings[i]);
    record([shader, text](Names& n) {
        const GLchar* s = text.c_str();
        epoxy_glShaderSource(n.of(n.shaders, shader), 1, &s, nullptr);
    });
}

// The device must get the real name back, as it goes on to use it. The same number is the key
// under which the replay files its own shader.
GLuint hookCreateShader(GLenum type) {
    const GLuint made = callOriginal<&epoxy_glCreateShader>(&hookCreateShader, type);
    record([type, made](Names& n) { n.shaders[made] = epoxy_glCreateShader(type); });
    return made;
}

GLuint hookCreateProgram() {
    const GLuint made = callOriginal<&epoxy_glCreateProgram>(&hookCreateProgram);
    record([made](Names& n) { n.programs[made] = epoxy_glCreateProgram(); });
    return made;
}

void hookAttachShader(GLuint program, GLuint shader) {
    callOriginal<&epoxy_glAttachShader>(&hookAttachShader, program, shader);
    record([=](Names& n) { epoxy_glAttachShader(n.of(n.programs, program), n.of(n.shaders, shader)); });
}

void hookDeleteShader(GLuint shader) {
    callOriginal<&epoxy_glDeleteShader>(&hookDeleteShader, shader);
    // The entry goes with the shader, so a later shader that gets the same number is filed anew.
    record([=](Names& n) {
        epoxy_glDeleteShader(n.of(n.shaders, shader));
        n.shaders.erase(shader);
    });
}

void hookDeleteProgram(GLuint program) {
    callOriginal<&epoxy_glDeleteProgram>(&hookDeleteProgram, program);
    record([=](Names& n) {
        epoxy_glDeleteProgram(n.of(n.programs, program));
        n.programs.erase(program);
    });
}

// Not replayed as a call: the replay checks that its program gives the location the device was given.
GLint hookUniformLocation(GLuint program, const GLchar* name) {
    const GLint location = callOriginal<&epoxy_glGetUniformLocation>(&hookUniformLocation, program, name);
    std::string kept = name;
    record([program, kept, location](Names& n) {
        if (epoxy_glGetUniformLocation(n.of(n.programs, program), kept.c_str()) != location) ++n.mismatches;
    });
    return location;
}

// Texture 0 detaches the attachment and stays 0 in the replay.
void hookFramebufferTexture(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    callOriginal<&epoxy_glFramebufferTexture2D>(&hookFramebufferTexture, target, attachment, textarget, texture, level);
    record([=](Names& n) { epoxy_glFramebufferTexture2D(target, attachment, textarget, n.of(n.textures, texture), level); });
}

void hookFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) {
    callOriginal<&epoxy_glFramebufferRenderbuffer>(&hookFramebufferRenderbuffer, target, attachment, rbtarget, renderbuffer);
    record([=](Names& n) {
        epoxy_glFramebufferRenderbuffer(target, attachment, rbtarget, n.of(n.renderbuffers, renderbuffer));
    });
}

void hookSamplerParameteri(GLuint sampler, GLenum pname, GLint value) {
    callOriginal<&epoxy_glSamplerParameteri>(&hookSamplerParameteri, sampler, pname, value);
    record([=](Names& n) { epoxy_glSamplerParameteri(n.of(n.samplers, sampler), pname, value); });
}

void hookSamplerParameterfv(GLuint sampler, GLenum pname, const GLfloat* values) {
    callOriginal<&epoxy_glSamplerParameterfv>(&hookSamplerParameterfv, sampler, pname, values);
    // The border colour is the sampler parameter with four values; the others set through this
    // function have one, and reading four for them could run past the caller's value.
    std::vector<GLfloat> kept(values, values + (pname == GL_TEXTURE_BORDER_COLOR ? 4 : 1));
    record([=](Names& n) { epoxy_glSamplerParameterfv(n.of(n.samplers, sampler), pname, kept.data()); });
}

// Installs the hooks; recording must already point at the list, since install adds to it. A GL
// function that is not listed here still works for the device but is absent from the replay, so a
// new drawing or state call in the device needs a line here.
void hookAll() {
    // Functions whose arguments mean the same in any context: values, enums, offsets and uniform
    // locations. One that takes an object's name does not belong in this group, since the name
    // would reach the replay untranslated.
    Plain<&epoxy_glActiveTexture>::hookIn();
    Plain<&epoxy_glBlendEquation>::hookIn();
    Plain<&epoxy_glBlendFunc>::hookIn();
    Plain<&epoxy_glBlitFramebuffer>::hookIn();
    Plain<&epoxy_glClear>::hookIn();
    Plain<&epoxy_glClearColor>::hookIn();
    Plain<&epoxy_glClearDepth>::hookIn();
    Plain<&epoxy_glClearStencil>::hookIn();
    Plain<&epoxy_glColorMask>::hookIn();
    Plain<&epoxy_glCullFace>::hookIn();
    Plain<&epoxy_glDepthFunc>::hookIn();
    Plain<&epoxy_glDepthMask>::hookIn();
    Plain<&epoxy_glDepthRange>::hookIn();
    Plain<&epoxy_glDisable>::hookIn();
    Plain<&epoxy_glDisableVertexAttribArray>::hookIn();
    Plain<&epoxy_glDrawArrays>::hookIn();
    Plain<&epoxy_glDrawElements>::hookIn();  // the indices are an offset into the bound buffer
    Plain<&epoxy_glDrawElementsBaseVertex>::hookIn();
    Plain<&epoxy_glEnable>::hookIn();
    Plain<&epoxy_glEnableVertexAttribArray>::hookIn();
    Plain<&epoxy_glFrontFace>::hookIn();
    Plain<&epoxy_glPolygonMode>::hookIn();
    Plain<&epoxy_glProvokingVertex>::hookIn();
    Plain<&epoxy_glRenderbufferStorage>::hookIn();
    Plain<&epoxy_glScissor>::hookIn();
    Plain<&epoxy_glStencilFunc>::hookIn();
    Plain<&epoxy_glStencilMask>::hookIn();
    Plain<&epoxy_glStencilOp>::hookIn();
    Plain<&epoxy_glTexParameteri>::hookIn();
    Plain<&epoxy_glUniform1f>::hookIn();
    Plain<&epoxy_glUniform1i>::hookIn();
    Plain<&epoxy_glUniform2f>::hookIn();
    Plain<&epoxy_glUniform4f>::hookIn();
    Plain<&epoxy_glVertexAttrib4f>::hookIn();
    Plain<&epoxy_glVertexAttribPointer>::hookIn();  // the pointer is an offset into the bound buffer
    Plain<&epoxy_glViewport>::hookIn();
    // From here to the deletions, the second template argument picks the map for the name. The
    // wrong map would compile, as they all have one type, and show as mismatches or as calls on
    // other objects.
    BindName<&epoxy_glBindBuffer, &Names::buffers>::hookIn();
    BindName<&epoxy_glBindFramebuffer, &Names::framebuffers>::hookIn();
    BindName<&epoxy_glBindRenderbuffer, &Names::renderbuffers>::hookIn();
    BindName<&epoxy_glBindSampler, &Names::samplers>::hookIn();
    BindName<&epoxy_glBindTexture, &Names::textures>::hookIn();
    OneName<&epoxy_glBindVertexArray, &Names::vertexArrays>::hookIn();
    OneName<&epoxy_glUseProgram, &Names::programs>::hookIn();
    OneName<&epoxy_glLinkProgram, &Names::programs>::hookIn();
    OneName<&epoxy_glCompileShader, &Names::shaders>::hookIn();
    Gen<&epoxy_glGenBuffers, &Names::buffers>::hookIn();
    Gen<&epoxy_glGenFramebuffers, &Names::framebuffers>::hookIn();
    Gen<&epoxy_glGenRenderbuffers, &Names::renderbuffers>::hookIn();
    Gen<&epoxy_glGenSamplers, &Names::samplers>::hookIn();
    Gen<&epoxy_glGenTextures, &Names::textures>::hookIn();
    Gen<&epoxy_glGenVertexArrays, &Names::vertexArrays>::hookIn();
    Delete<&epoxy_glDeleteBuffers, &Names::buffers>::hookIn();
    Delete<&epoxy_glDeleteFramebuffers, &Names::framebuffers>::hookIn();
    Delete<&epoxy_glDeleteRenderbuffers, &Names::renderbuffers>::hookIn();
    Delete<&epoxy_glDeleteSamplers, &Names::samplers>::hookIn();
    Delete<&epoxy_glDeleteTextures, &Names::textures>::hookIn();
    Delete<&epoxy_glDeleteVertexArrays, &Names::vertexArrays>::hookIn();
    UniformArray<&epoxy_glUniform1fv, GLfloat, 1>::hookIn();
    UniformArray<&epoxy_glUniform1iv, GLint, 1>::hookIn();
    UniformArray<&epoxy_glUniform4fv, GLfloat, 4>::hookIn();
    UniformMatrices<&epoxy_glUniformMatrix3fv, 9>::hookIn();
    UniformMatrices<&epoxy_glUniformMatrix4fv, 16>::hookIn();
    // These have hooks of their own because they read memory whose size depends on other
    // arguments, return a name or a location, or take names among other arguments.
    install<&epoxy_glPixelStorei>(&hookPixelStore);
    install<&epoxy_glBufferData>(&hookBufferData);
    install<&epoxy_glBufferSubData>(&hookBufferSubData);
    install<&epoxy_glTexImage2D>(&hookTexImage);
    install<&epoxy_glTexSubImage2D>(&hookTexSubImage);
    install<&epoxy_glReadPixels>(&hookReadPixels);
    install<&epoxy_glShaderSource>(&hookShaderSource);
    install<&epoxy_glCreateShader>(&hookCreateShader);
    install<&epoxy_glCreateProgram>(&hookCreateProgram);
    install<&epoxy_glAttachShader>(&hookAttachShader);
    install<&epoxy_glDeleteShader>(&hookDeleteShader);
    install<&epoxy_glDeleteProgram>(&hookDeleteProgram);
    install<&epoxy_glGetUniformLocation>(&hookUniformLocation);
    install<&epoxy_glFramebufferTexture2D>(&hookFramebufferTexture);
    install<&epoxy_glFramebufferRenderbuffer>(&hookFramebufferRenderbuffer);
    install<&epoxy_glSamplerParameteri>(&hookSamplerParameteri);
    install<&epoxy_glSamplerParameterfv>(&hookSamplerParameterfv);
}

// Owns all it needs: the recorded calls, a context of its own and the map of names. Calls before
// begin_ run once as setup, those from begin_ up to but not including end_ run at each frame(),
// and later ones never run.
class Replay final : public GlReplay {
public:
    // begin and end are indices into the calls and are not checked here: begin must not exceed
    // end, nor end the number of calls.
    Replay(std::unique_ptr<GlRecording::Calls> calls, std::size_t begin, std::size_t end,
           std::unique_ptr<gfx::GlContext> context)
        : calls_(std::move(calls)), begin_(begin), end_(end), context_(std::move(context)) {}

    // To be run once, before the first frame(): it makes the objects the frame uses. The result
    // counts the lookups and locations that failed during the setup.
    int setUp() {
        context_->makeCurrent();
        for (std::size_t i = 0; i < begin_; ++i) calls_->calls[i](names_);
        return names_.mismatches;
    }
    void frame() override {
        // GL calls go to whichever context is current, and the caller may have used another one
        // since the last frame.
        context_->makeCurrent();
        // The same calls run each time, so the range should leave the objects as it found them. If
        // it deletes a texture made in the setup, the second frame no longer finds that name and
        // uses 0.
        for (std::size_t i = begin_; i < end_; ++i) calls_->calls[i](names_);
    }
    // Refers to the replay's own buffer, which the next frame overwrites. It is empty until a
    // glReadPixels has been replayed.
    const std::vector<std::uint8_t>& readBack() const override { return names_.readBack; }

private:
    std::unique_ptr<GlRecording::Calls> calls_;
    std::size_t begin_, end_;
    std::unique_ptr<gfx::GlContext> context_;
    Names names_;
};

}  // namespace

GlRecording::GlRecording() : calls(std::make_unique<Calls>()) {
    // Set before hookAll, whose installs write through it. Recording starts here, so objects made
    // earlier have names the replay will not know; the recording should exist before the device
    // makes its objects.
    recording = calls.get();
    hookAll();
}

GlRecording::~GlRecording() {
    // GlReplay::create moves the calls out after stopping, which leaves this pointer null and
    // nothing to undo.
    if (calls) stop();
}

// Taken before and after a frame, this gives the two indices that mark the frame for
// GlReplay::create. It needs the calls, so it may not be used once create has taken them.
std::size_t GlRecording::size() const { return calls->calls.size(); }

// May be called again: the list of hooks is empty the second time. The recorded calls stay.
void GlRecording::stop() {
    for (auto& unhook : calls->unhook) unhook();
    calls->unhook.clear();
    if (recording == calls.get()) recording = nullptr;
}

Result GlReplay::create(GlRecording& recording, std::size_t frameBegin, std::size_t frameEnd,
                        std::unique_ptr<GlReplay>& out) {
    out.reset();
    // Comes first for two reasons: stop() needs the calls that are moved out below, and the GL
    // calls of the new context and the replay must reach GL without being recorded.
    recording.stop();
    std::unique_ptr<gfx::GlContext> context;
    // If no context can be made, the recording is stopped but still has its calls, since they are
    // moved only after this.
    if (Result made = gfx::createHeadlessGlContext(context); !made) return made;
    auto replay = std::make_unique<Replay>(std::move(recording.calls), frameBegin, frameEnd, std::move(context));
    // With any mismatch the replay is dropped along with the calls it took, and out stays empty,
    // so the caller never times a replay that draws something else than the setup recorded.
    if (const int mismatches = replay->setUp(); mismatches > 0)
        return Result::failure(FailureKind::BadFormat, std::to_string(mismatches) +
                                                           " names or uniform locations differ in the replay");
    out = std::move(replay);
    return Result::success();
}

}  // namespace qv::bench
