// Stores each mesh's coarser stand-ins in its .glb, so the game only reads them at load
// instead of making them. Run after the models are exported:
//
//     build/bin/bake_standins assets/resources/Entities/Characters/Models/CH_*.glb
//
// The model is read as the game reads it, with stand-ins made as at load, and each mesh gets
// "extras": {"standIns": {"vertexCount", "cacheOrdered", "levels": [{"maxPixelsPerUnit",
// "vertices", "triangles", "counts"}]}}: per level, the mesh's vertices it uses (numbered
// over the mesh's primitives in order), its triangles between them (counter-clockwise, as the
// file's are) and how many indices each primitive has. The primitives' own indices are
// rewritten in the vertex-cache order the game would give them. A file baked before is baked
// again from its own full meshes, so the tool can be run over and over.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>

#include "engine/core/Core.h"
#include "engine/render/GltfModel.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshSimplify.h"
#include "engine/render/Shader.h"

namespace {

using Json = nlohmann::ordered_json;
using engine::Mesh;
using engine::Model;

constexpr int kUShort = 5123, kUInt = 5125, kUByte = 5121;

struct Glb {
    Json json;
    std::vector<uint8_t> bin;
};

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

Glb Split(const std::vector<uint8_t>& b) {
    if (b.size() < 28 || U32(b, 0) != 0x46546C67) Fail("not a binary glTF file");
    const uint32_t jsonLength = U32(b, 12);
    if (20 + size_t(jsonLength) + 8 > b.size()) Fail("truncated");
    Glb g;
    g.json = Json::parse(b.begin() + 20, b.begin() + 20 + jsonLength);
    const size_t at = 20 + jsonLength;
    const uint32_t binLength = U32(b, at);
    if (at + 8 + binLength > b.size()) Fail("truncated");
    g.bin.assign(b.begin() + std::ptrdiff_t(at + 8),
                 b.begin() + std::ptrdiff_t(at + 8 + binLength));
    return g;
}

std::vector<uint8_t> Pack(Glb g) {
    while (g.bin.size() % 4) g.bin.push_back(0);
    g.json["buffers"][0]["byteLength"] = g.bin.size();
    std::string js = g.json.dump();
    while (js.size() % 4) js += ' ';
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), p, p + 4);
    };
    u32(0x46546C67);
    u32(2);
    u32(uint32_t(12 + 8 + js.size() + 8 + g.bin.size()));
    u32(uint32_t(js.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), js.begin(), js.end());
    u32(uint32_t(g.bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), g.bin.begin(), g.bin.end());
    return out;
}

// Takes out stand-ins stored before, with the accessors, views and bytes they added at the
// ends of the lists and the buffer.
void Strip(Glb& g) {
    std::set<size_t> accessors;
    for (Json& mesh : g.json["meshes"]) {
        if (!mesh.contains("extras") || !mesh["extras"].contains("standIns")) continue;
        // The record stays, empty, so the full mesh keeps the triangle order it has.
        Json& record = mesh["extras"]["standIns"];
        for (const Json& level : record["levels"]) {
            accessors.insert(level["vertices"].get<size_t>());
            accessors.insert(level["triangles"].get<size_t>());
        }
        record["levels"] = Json::array();
    }
    if (accessors.empty()) return;
    Json& acc = g.json["accessors"];
    const size_t first = *accessors.begin();
    if (accessors.size() != acc.size() - first) Fail("stored stand-ins are not at the end");
    size_t firstView = SIZE_MAX;
    for (size_t a = first; a < acc.size(); ++a)
        firstView = std::min(firstView, acc[a]["bufferView"].get<size_t>());
    Json& views = g.json["bufferViews"];
    for (size_t a = 0; a < first; ++a)
        if (acc[a].contains("bufferView") && acc[a]["bufferView"].get<size_t>() >= firstView)
            Fail("stored stand-ins share views with the model");
    g.bin.resize(views[firstView]["byteOffset"].get<size_t>());
    acc.erase(acc.begin() + std::ptrdiff_t(first), acc.end());
    views.erase(views.begin() + std::ptrdiff_t(firstView), views.end());
}

size_t Append(Glb& g, const std::vector<uint32_t>& values, bool wide) {
    while (g.bin.size() % 4) g.bin.push_back(0);
    const size_t offset = g.bin.size();
    for (const uint32_t v : values) {
        if (wide) {
            const auto* p = reinterpret_cast<const uint8_t*>(&v);
            g.bin.insert(g.bin.end(), p, p + 4);
        } else {
            const auto s = uint16_t(v);
            const auto* p = reinterpret_cast<const uint8_t*>(&s);
            g.bin.insert(g.bin.end(), p, p + 2);
        }
    }
    Json& views = g.json["bufferViews"];
    views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", g.bin.size() - offset}});
    Json& acc = g.json["accessors"];
    acc.push_back({{"bufferView", views.size() - 1},
                   {"componentType", wide ? kUInt : kUShort},
                   {"count", values.size()},
                   {"type", "SCALAR"}});
    return acc.size() - 1;
}

// Winding between ours (clockwise) and the file's (counter-clockwise): one swap per triangle.
std::vector<uint32_t> Turned(std::vector<uint32_t> t) {
    for (size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    return t;
}

// Writes `full`'s triangle order into the primitives' indices: in place where a primitive
// owns its index data outright, else (the exporter shares equal index lists between
// primitives) into a copy of its own. False, writing nothing, when a primitive has no plain
// index list.
bool WriteOrder(Glb& g, size_t meshIndex, const Mesh& full) {
    Json& prims = g.json["meshes"][meshIndex]["primitives"];
    const Json& acc = g.json["accessors"];
    const Json& views = g.json["bufferViews"];
    if (size_t(full.SubMeshCount()) != prims.size()) return false;
    // How often each accessor and view is used anywhere.
    std::map<size_t, int> accessorUses, viewUses;
    for (const Json& mesh : g.json["meshes"])
        for (const Json& p : mesh["primitives"]) {
            if (p.contains("indices")) ++accessorUses[p["indices"].get<size_t>()];
            for (const auto& [k, v] : p["attributes"].items()) ++accessorUses[v.get<size_t>()];
        }
    for (const Json& a : acc)
        if (a.contains("bufferView")) ++viewUses[a["bufferView"].get<size_t>()];
    size_t base = 0;
    struct Write {
        size_t primitive;
        bool shared;
        size_t at;
        int type;
        size_t base;
        Mesh::SubMesh range;
    };
    std::vector<Write> writes;
    for (size_t s = 0; s < prims.size(); ++s) {
        const Json& p = prims[s];
        const size_t vertices = acc[p["attributes"]["POSITION"].get<size_t>()]["count"];
        if ((p.contains("mode") && p["mode"] != 4) || !p.contains("indices")) return false;
        const size_t ai = p["indices"];
        const Json& a = acc[ai];
        const Mesh::SubMesh range = full.GetSubMesh(int(s));
        if (!a.contains("bufferView") || a["count"] != range.count) return false;
        const Json& v = views[a["bufferView"].get<size_t>()];
        if (v.contains("byteStride")) return false;
        const bool shared = accessorUses[ai] != 1 || viewUses[a["bufferView"].get<size_t>()] != 1;
        writes.push_back({s, shared,
                          v.value("byteOffset", size_t(0)) + a.value("byteOffset", size_t(0)),
                          a["componentType"].get<int>(), base, range});
        base += vertices;
    }
    for (const Write& w : writes) {
        auto tris = Turned({full.triangles.begin() + w.range.start,
                            full.triangles.begin() + w.range.start + w.range.count});
        for (uint32_t& t : tris) t -= uint32_t(w.base);
        if (w.shared) {
            const bool wide = *std::max_element(tris.begin(), tris.end()) > 0xffff;
            prims[w.primitive]["indices"] = Append(g, tris, wide);
            continue;
        }
        for (size_t i = 0; i < tris.size(); ++i) {
            const uint32_t local = tris[i];
            if (w.type == kUByte) {
                g.bin[w.at + i] = uint8_t(local);
            } else if (w.type == kUShort) {
                const auto s = uint16_t(local);
                std::memcpy(g.bin.data() + w.at + 2 * i, &s, 2);
            } else {
                std::memcpy(g.bin.data() + w.at + 4 * i, &local, 4);
            }
        }
    }
    return true;
}

engine::detail::KeptOrder Blended(const std::vector<std::shared_ptr<engine::Material>>& mats) {
    engine::detail::KeptOrder out;
    for (const auto& m : mats)
        out.push_back(m && m->Shader() && m->Shader()->State().blend != engine::BlendMode::Opaque);
    return out;
}

void Bake(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot read it");
    Glb g = Split({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    in.close();
    Strip(g);
    const auto model = Model::Parse(Pack(g), file, "");
    // Each file mesh's first skinned use (its stand-ins keep the bones apart), else its first.
    std::map<size_t, size_t> entryOf;
    const Json& nodes = g.json["nodes"];
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Model::Node& n = model->Nodes()[i];
        if (!nodes[i].contains("mesh") || n.mesh < 0) continue;
        const size_t mesh = nodes[i]["mesh"];
        if (!entryOf.count(mesh) || n.skin >= 0) entryOf[mesh] = size_t(n.mesh);
    }
    // The orders first: their copies belong to the model, and the stand-ins' data must come
    // after them, at the end, where Strip finds it.
    std::map<size_t, bool> ordered;
    for (const auto& [meshIndex, entryIndex] : entryOf)
        ordered[meshIndex] = WriteOrder(g, meshIndex, *model->Meshes()[entryIndex].mesh);
    for (const auto& [meshIndex, entryIndex] : entryOf) {
        const Model::MeshEntry& e = model->Meshes()[entryIndex];
        const Mesh& full = *e.mesh;
        std::vector<std::vector<uint32_t>> sources;
        const auto lods = engine::detail::MakeStandIns(full, Blended(e.materials), &sources);
        Json levels = Json::array();
        std::cout << file << ": " << full.Name << " " << full.triangles.size() / 3;
        for (size_t l = 0; l < lods.size(); ++l) {
            const Mesh& lod = *lods[l].mesh;
            Json counts = Json::array();
            for (int s = 0; s < full.SubMeshCount(); ++s) counts.push_back(lod.GetSubMesh(s).count);
            const size_t vertices = Append(g, sources[l], full.vertices.size() > 0xffff);
            const size_t triangles = Append(g, Turned(lod.triangles), lod.vertices.size() > 0xffff);
            levels.push_back({{"maxPixelsPerUnit", lods[l].maxPixelsPerUnit},
                              {"vertices", vertices},
                              {"triangles", triangles},
                              {"counts", counts}});
            std::cout << " -> " << lod.triangles.size() / 3 << " (to " << lods[l].maxPixelsPerUnit
                      << " px/unit)";
        }
        std::cout << (ordered[meshIndex] ? "" : ", order not stored") << "\n";
        g.json["meshes"][meshIndex]["extras"]["standIns"] = {{"vertexCount", full.vertices.size()},
                                                             {"cacheOrdered", ordered[meshIndex]},
                                                             {"levels", levels}};
    }
    const auto bytes = Pack(std::move(g));
    // The result must load as it is before it replaces the file.
    Model::Parse(bytes, file, "");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Fail("cannot write it");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bake_standins model.glb...\n";
        return 2;
    }
    engine::World world;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        try {
            Bake(argv[i]);
        } catch (const std::exception& e) {
            std::cerr << argv[i] << ": " << e.what() << "\n";
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
