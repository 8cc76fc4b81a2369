#pragma once
// Compute shaders whose kernels are C++ functions. A kernel set is registered once under a name
// (RegisterKernelSet): its kernels, each with its group shape and the names of the buffers it
// reads and writes, and the names of the shader-wide int and float parameters. A ComputeShader
// asset (asset type ComputeShader, bytes: the name of a registered kernel set) holds the buffer
// bindings per kernel and the parameter values. Dispatch runs the kernel function once per group,
// the function looping over the group's threads; the groups are spread over the band workers
// (engine/render/BandWorkers.h) and Dispatch returns when all are done. A kernel whose groups
// write only their own records (and set shared flags only to one value) gives the same result
// for any thread count. Main thread.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class ComputeBuffer;

// What one group of a dispatch sees. Buffer and parameter slots follow the order of the names in
// the kernel's and the set's registration.
class KernelArgs {
public:
    // The bytes of the buffer bound to slot; Records<T> views them as elements of T (the binding
    // was checked to have stride sizeof(T) when the kernel registered that stride).
    std::span<std::byte> Buffer(int slot) const { return buffers[slot]; }
    template <class T>
    T* Records(int slot) const {
        return reinterpret_cast<T*>(buffers[slot].data());
    }
    int Count(int slot) const { return counts[slot]; }
    int Int(int slot) const { return ints[slot]; }
    float Float(int slot) const { return floats[slot]; }

    int threadsX = 1, threadsY = 1, threadsZ = 1;  // threads per group
    int groupsX = 1, groupsY = 1, groupsZ = 1;     // groups of the dispatch

    std::span<const std::span<std::byte>> buffers;
    std::span<const int> counts;
    std::span<const int> ints;
    std::span<const float> floats;
};

// Runs every thread of group (gx, gy, gz).
using KernelFunction = void (*)(const KernelArgs& args, int gx, int gy, int gz);

struct KernelBufferDesc {
    std::string name;
    int stride = 0;  // 0: any stride
};

struct KernelDesc {
    std::string name;
    KernelFunction function = nullptr;
    int threadsX = 1, threadsY = 1, threadsZ = 1;
    std::vector<KernelBufferDesc> buffers;
};

struct KernelSetDesc {
    std::vector<KernelDesc> kernels;
    std::vector<std::string> ints;
    std::vector<std::string> floats;
};

// Registers a kernel set; answers false and changes nothing when the name is taken. Safe to call
// from static initialisers. Sets stay registered for the whole run.
bool RegisterKernelSet(std::string name, KernelSetDesc desc);
// The registered set of that name, or null.
const KernelSetDesc* FindKernelSet(std::string_view name);

class ComputeShader : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::ComputeShader;

    // Throws engine::Error when no kernel set of that name is registered.
    explicit ComputeShader(std::string_view kernelSetName, std::string assetPath = {});
    const char* GetTypeName() const override { return "ComputeShader"; }
    const std::string& GetKernelSetName() const { return m_setName; }

    // The kernel's index, or -1 when the set has none of that name.
    int FindKernel(std::string_view name) const;
    bool HasKernel(std::string_view name) const { return FindKernel(name) >= 0; }
    // Binds buffer to the kernel's buffer of that name (null unbinds). Throws engine::Error for a
    // bad kernel index, a name the kernel does not use, a released buffer or a stride other than
    // the kernel's.
    void SetBuffer(int kernel, std::string_view name, ComputeBuffer* buffer);
    // Shader-wide parameters; a name the set does not declare throws engine::Error.
    void SetInt(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    // Runs the kernel over gx * gy * gz groups. Throws engine::Error for a bad kernel index, a
    // group count below 0 (0 runs nothing) or a buffer of the kernel left unbound.
    void Dispatch(int kernel, int gx, int gy, int gz);

private:
    struct Bound {
        std::vector<ComputeBuffer*> buffers;
    };
    std::string m_setName;
    const KernelSetDesc* m_set;
    std::vector<Bound> m_bound;
    std::vector<int> m_ints;
    std::vector<float> m_floats;
    // Scratch of Dispatch, sized once so a dispatch allocates nothing.
    std::vector<std::span<std::byte>> m_spans;
    std::vector<int> m_counts;

    int ParamSlot(const std::vector<std::string>& names, std::string_view name, const char* kind) const;
    void CheckKernel(int kernel) const;
};

}  // namespace engine
