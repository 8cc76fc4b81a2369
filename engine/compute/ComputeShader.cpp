/*
 * Runs compute kernels that are plain C++ functions, registered in named sets. A shader looks its
 * set up once, keeps separate buffer bindings for each kernel and one set of int and float values
 * for all of them, and Dispatch packs these into KernelArgs and runs the function once per thread
 * group. Sets must be registered before a shader naming them is built, and the kernel's buffers
 * bound before Dispatch. Loading an asset reads the set's name from the file's bytes and builds
 * the shader from it.
 */
#include "engine/compute/ComputeShader.h"

#include <map>
#include <memory>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/compute/ComputeBuffer.h"
#include "engine/lua/Register.h"
#include "engine/render/BandWorkers.h"

namespace engine {

namespace {

// A function-local static is built on first use, so a set can be registered during static
// initialization of another source file. std::less<> allows lookup by string_view without making a
// string.
std::map<std::string, std::unique_ptr<KernelSetDesc>, std::less<>>& Sets() {
    static std::map<std::string, std::unique_ptr<KernelSetDesc>, std::less<>> sets;
    return sets;
}

struct DispatchJob {
    KernelFunction function;
    const KernelArgs* args;
    int gx, gxy;
};

// Turns a flat band number into group coordinates, x fastest. With gx 4 and gy 3, gxy is 12, and
// band 17 gives x 1, y 5 / 4 = 1, z 1; back again, 1 + 1 * 4 + 1 * 12 = 17.
void RunGroup(void* context, int band) {
    const auto& job = *static_cast<const DispatchJob*>(context);
    job.function(*job.args, band % job.gx, (band % job.gxy) / job.gx, band / job.gxy);
}

}  // namespace

bool RegisterKernelSet(std::string name, KernelSetDesc desc) {
    auto& sets = Sets();
    // The first set under a name stays. Shaders keep raw pointers to sets, so replacing one would
    // leave them dangling.
    if (sets.find(name) != sets.end()) return false;
    sets.emplace(std::move(name), std::make_unique<KernelSetDesc>(std::move(desc)));
    return true;
}

const KernelSetDesc* FindKernelSet(std::string_view name) {
    auto& sets = Sets();
    auto it = sets.find(name);
    return it == sets.end() ? nullptr : it->second.get();
}

ComputeShader::ComputeShader(std::string_view kernelSetName, std::string assetPath)
    : Asset(AssetType::ComputeShader, std::move(assetPath)), m_setName(kernelSetName), m_set(FindKernelSet(kernelSetName)) {
    if (!m_set) throw Error("compute shader '" + GetAssetPath() + "': no kernel set named '" + m_setName + "'");
    SetName(GetAssetPath().empty() ? m_setName : GetAssetPath());
    size_t most = 0;
    for (const auto& k : m_set->kernels) {
        m_bound.push_back(Bound{std::vector<ComputeBuffer*>(k.buffers.size(), nullptr)});
        most = std::max(most, k.buffers.size());
    }
    m_ints.assign(m_set->ints.size(), 0);
    m_floats.assign(m_set->floats.size(), 0.0f);
    // Scratch space for Dispatch, sized for the kernel with the most buffers: kernels with 2 and 5
    // buffers need 5 entries.
    m_spans.resize(most);
    m_counts.resize(most);
}

// Answers -1 for an unknown name; passed on to SetBuffer or Dispatch, that index is refused by
// CheckKernel.
int ComputeShader::FindKernel(std::string_view name) const {
    for (size_t i = 0; i < m_set->kernels.size(); ++i)
        if (m_set->kernels[i].name == name) return static_cast<int>(i);
    return -1;
}

void ComputeShader::CheckKernel(int kernel) const {
    if (kernel < 0 || static_cast<size_t>(kernel) >= m_set->kernels.size())
        throw Error("compute shader '" + GetName() + "': no kernel " + std::to_string(kernel));
}

// Binds for this kernel only, so a buffer used by two kernels is set twice. Null unbinds. The
// pointer is not owned: the buffer must outlive the binding. The checks come before the store, so
// a refused buffer leaves the earlier binding in place.
void ComputeShader::SetBuffer(int kernel, std::string_view name, ComputeBuffer* buffer) {
    CheckKernel(kernel);
    const KernelDesc& k = m_set->kernels[static_cast<size_t>(kernel)];
    for (size_t i = 0; i < k.buffers.size(); ++i) {
        if (k.buffers[i].name != name) continue;
        if (buffer && !buffer->IsValid())
            throw Error("compute shader '" + GetName() + "': buffer '" + std::string(name) + "' was released");
        // A declared stride of 0 accepts a buffer of any stride.
        if (buffer && k.buffers[i].stride && buffer->GetStride() != k.buffers[i].stride)
            throw Error("compute shader '" + GetName() + "': kernel " + k.name + " reads '" + std::string(name) +
                        "' with stride " + std::to_string(k.buffers[i].stride) + ", got " +
                        std::to_string(buffer->GetStride()));
        m_bound[static_cast<size_t>(kernel)].buffers[i] = buffer;
        return;
    }
    throw Error("compute shader '" + GetName() + "': kernel " + k.name + " has no buffer '" + std::string(name) + "'");
}

// The position of a name in the set's list is also its index in m_ints or m_floats, which the
// constructor sized to match. kind serves the error text only.
int ComputeShader::ParamSlot(const std::vector<std::string>& names, std::string_view name, const char* kind) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    throw Error("compute shader '" + GetName() + "': no " + kind + " parameter '" + std::string(name) + "'");
}

void ComputeShader::SetInt(std::string_view name, int value) {
    m_ints[static_cast<size_t>(ParamSlot(m_set->ints, name, "int"))] = value;
}
void ComputeShader::SetFloat(std::string_view name, float value) {
    m_floats[static_cast<size_t>(ParamSlot(m_set->floats, name, "float"))] = value;
}
int ComputeShader::GetInt(std::string_view name) const {
    return m_ints[static_cast<size_t>(ParamSlot(m_set->ints, name, "int"))];
}
float ComputeShader::GetFloat(std::string_view name) const {
    return m_floats[static_cast<size_t>(ParamSlot(m_set->floats, name, "float"))];
}

void ComputeShader::Dispatch(int kernel, int gx, int gy, int gz) {
    CheckKernel(kernel);
    const KernelDesc& k = m_set->kernels[static_cast<size_t>(kernel)];
    // Tested before the product, where two negative counts would cancel out: -2 * -2 * 1 is 4.
    if (gx < 0 || gy < 0 || gz < 0)
        throw Error("compute shader '" + GetName() + "': kernel " + k.name + " dispatched with a negative group count");
    const long long groups = static_cast<long long>(gx) * gy * gz;
    // The limit of 2^30 lets the count pass to BandWorkers::Run as an int.
    if (groups > (1 << 30)) throw Error("compute shader '" + GetName() + "': too many groups");
    const auto& bound = m_bound[static_cast<size_t>(kernel)].buffers;
    for (size_t i = 0; i < bound.size(); ++i) {
        ComputeBuffer* b = bound[i];
        // Checked again at each dispatch because a buffer may have been released since SetBuffer
        // accepted it.
        if (!b || !b->IsValid())
            throw Error("compute shader '" + GetName() + "': kernel " + k.name + " needs buffer '" +
                        k.buffers[i].name + "'");
        m_spans[i] = std::span<std::byte>(b->Data(), b->GetByteSize());
        m_counts[i] = b->GetCount();
    }
    // Comes after the buffer checks, so an empty dispatch still reports a missing buffer. It also
    // keeps zeros from RunGroup, which divides by gx and gx * gy.
    if (groups == 0) return;
    KernelArgs args;
    args.threadsX = k.threadsX;
    args.threadsY = k.threadsY;
    args.threadsZ = k.threadsZ;
    args.groupsX = gx;
    args.groupsY = gy;
    args.groupsZ = gz;
    // Cut to this kernel's own buffer count, as the scratch arrays may be longer and hold entries
    // from another kernel's dispatch.
    args.buffers = std::span<const std::span<std::byte>>(m_spans.data(), bound.size());
    args.counts = std::span<const int>(m_counts.data(), bound.size());
    args.ints = m_ints;
    args.floats = m_floats;
    DispatchJob job{k.function, &args, gx, gx * gy};
    // args and job live in this stack frame, so Run may return only after the last group has
    // finished.
    BandWorkers::Run(static_cast<int>(groups), &RunGroup, &job);
}

namespace {
std::unique_ptr<Asset> LoadComputeShader(const std::string& path, std::string bytes, AssetLoadContext&) {
    // The bytes name the kernel set; surrounding white space (a trailing newline) is not part of it.
    const auto first = bytes.find_first_not_of(" \t\r\n");
    const auto last = bytes.find_last_not_of(" \t\r\n");
    // For " blur\n" first is 1 and last is 4, giving the four characters "blur". Bytes that are
    // all white space give npos and an empty name, refused below.
    const std::string name = first == std::string::npos ? std::string() : bytes.substr(first, last - first + 1);
    if (name.empty()) throw Error("compute shader '" + path + "': no kernel set named");
    // Refused here without quoting the bytes, since the constructor's error would repeat the whole
    // name.
    if (name.size() > 256 || name.find('\0') != std::string::npos)
        throw Error("compute shader '" + path + "': not a kernel set name");
    return std::make_unique<ComputeShader>(name, path);
}
// The comma expression gives the registration call a bool value, so initializing this constant
// runs it at load time.
const bool g_registered = (RegisterAssetFactory(AssetType::ComputeShader, &LoadComputeShader), true);
}  // namespace

ENGINE_REGISTER(ComputeShader) {
    using S = ComputeShader;
    lua::Class<S>("engine.ComputeShader")
        .Base<Asset>()
        .Method("FindKernel", &S::FindKernel)
        .Method("HasKernel", &S::HasKernel)
        .Method("SetBuffer", &S::SetBuffer)
        .Method("SetInt", &S::SetInt)
        .Method("SetFloat", &S::SetFloat)
        .Method("GetInt", &S::GetInt)
        .Method("GetFloat", &S::GetFloat)
        .Method("Dispatch", &S::Dispatch);
}

}  // namespace engine
