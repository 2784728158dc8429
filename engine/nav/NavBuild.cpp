/*
 * Turns collected triangles into walkable height layers, one set per grid tile, and keeps the
 * result on disk under a hash of its inputs. Geometry gathered by Append goes through ContentHash
 * to get a key; ReadCache accepts only a file carrying that key, and Bake and WriteCache produce
 * and store the data when there is none. Bake stops at layers and parameter blocks: polygons are
 * made from them later, with the codec and the area mapping handed out here. Settings pass through
 * Resolve in both the hash and the bake, so the key describes the values really used.
 */
#include "engine/nav/NavBuild.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <fmt/format.h>

namespace engine::nav {

namespace {

// Goes into both the file header and the content hash, so a new value changes the file names as
// well as rejecting old files. Raise it when the body layout or the result of a bake changes.
constexpr uint32_t kFormatVersion = 3;
constexpr char kMagic[8] = {'P', 'U', 'P', 'N', 'A', 'V', 'C', '1'};
// Bounds the layers kept for one grid tile and so sizes the tile pool in Bake; ReadCache relies on
// the same bound when it checks the layer count.
constexpr int kMaxLayersPerTile = 4;
constexpr int kMaxObstacles = 256;

// Running hash that xors in each byte and then multiplies, so the result depends on the order of
// the bytes. It names cache files and checks their bodies, so a change to either constant orphans
// existing caches.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the raw object bytes. T must have no padding, since padding bytes are unspecified and
    // would make equal values hash differently.
    template <typename T>
    void Pod(const T& v) {
        Bytes(&v, sizeof(T));
    }
};

// Layers stay uncompressed: they are small, and it keeps the cache file plain.
struct PassCodec final : dtTileCacheCompressor {
    // The output is a plain copy and never grows, so the input size is enough room.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressed, int* compressedSize) override {
        if (bufferSize > maxCompressed) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
        // The stored size is also the unpacked size, so this check alone keeps the copy within the
        // caller's buffer.
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Layer area ids are area + 1 (0 is carved or solid); polygons get the area itself and a
// flag bit per area so masks filter them.
uint64_t gTileBuilds = 0;

struct AreaFlags final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            // Undoes the shift made in Append: layer area 3 becomes area 2 with flag 1 << 2 = 4.
            // The clamp keeps a layer area of 0 from going negative.
            const int area =
                std::clamp(static_cast<int>(polyAreas[i]) - 1, 0, NavMesh::kMaxAreas - 1);
            polyAreas[i] = static_cast<unsigned char>(area);
            polyFlags[i] = static_cast<unsigned short>(1u << area);
        }
    }
};

// One overload per Recast type, so each unique_ptr in Bake calls the matching free function on its
// early returns too.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Rounds up to a power of two: 24 gives 32, 32 stays 32, and anything below 2 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Whole part of the base-2 logarithm: 32 gives 5, 33 also gives 5. Values below 2 give 0.
int Log2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) ++r;
    return r;
}

void Put(std::vector<uint8_t>& out, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
// Writes the value as it lies in memory, in host byte order. Each call in WriteCache needs a
// TakePod of the same type at the same place in ReadCache.
template <typename T>
void PutPod(std::vector<uint8_t>& out, const T& v) {
    Put(out, &v, sizeof(T));
}

// Bounds-checked reading of a cache body.
struct Reader {
    const uint8_t* p;
    size_t left;
    // Copies n bytes and advances, or returns false and leaves the cursor where it was. Comparing
    // against what is left avoids forming a pointer past the end.
    bool Take(void* out, size_t n) {
        if (n > left) return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    template <typename T>
    bool TakePod(T& v) {
        return Take(&v, sizeof(T));
    }
};

}  // namespace

// The codec has no state, so one shared instance serves both writing and reading of layers. Layers
// must be unpacked with the codec that packed them.
dtTileCacheCompressor& Codec() {
    static PassCodec codec;
    return codec;
}

dtTileCacheMeshProcess& MeshProcess() {
    static AreaFlags process;
    return process;
}

// Total since the program started; nothing resets it, so compare two readings to count the builds
// in between.
uint64_t TileBuilds() {
    return gTileBuilds;
}

void CountTileBuild() {
    ++gTileBuilds;
}

// Adds one mesh to the shared arrays, keeping one entry in areas for each triangle. Bad triangles
// are dropped singly, and one or two leftover indices at the end are ignored.
void BuildInput::Append(std::span<const Vec3> verts, std::span<const int> indices, int area,
                        bool walkable) {
    // Vertices are stored as three floats each, so 12 floats already present give base 4, and
    // local index 2 becomes 6.
    const int base = static_cast<int>(vertices.size() / 3);
    for (const Vec3& v : verts) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    const int count = static_cast<int>(verts.size());
    // Area 1 counts as unwalkable here, as does any area out of range.
    const bool open = walkable && area != 1 && area >= 0 && area < NavMesh::kMaxAreas;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] < 0 || indices[i] >= count || indices[i + 1] < 0 ||
            indices[i + 1] >= count || indices[i + 2] < 0 || indices[i + 2] >= count)
            continue;
        for (int k = 0; k < 3; ++k) triangles.push_back(base + indices[i + k]);
        // The shift by one keeps area 0 apart from RC_NULL_AREA. Unwalkable triangles are still
        // added, because they must be rasterized as solid to block the space they fill.
        areas.push_back(open ? static_cast<uint8_t>(area + 1) : RC_NULL_AREA);
    }
}

// Brings settings into the range the bake can work with. The cell sizes are later divisors, so
// they must end up above zero.
NavMeshBuildSettings Resolve(const NavMeshBuildSettings& s) {
    NavMeshBuildSettings r = s;
    r.agentRadius = std::max(r.agentRadius, 0.0f);
    r.agentHeight = std::max(r.agentHeight, 0.05f);
    r.maxSlope = std::clamp(r.maxSlope, 0.0f, 89.0f);
    r.stepHeight = std::max(r.stepHeight, 0.0f);
    // Zero or less means automatic: a third of the radius, so radius 0.6 gives cells of about 0.2.
    // With no radius to go by, 0.1 is used. This must follow the clamp of agentRadius.
    if (r.cellSize <= 0) r.cellSize = r.agentRadius > 0 ? r.agentRadius / 3.0f : 0.1f;
    r.cellSize = std::max(r.cellSize, 0.01f);
    r.cellHeight = std::max(r.cellHeight, 0.01f);
    // The layer header holds width and height in one byte each, so a tile can't be wider than 255
    // cells.
    r.tileSize = std::clamp(r.tileSize, 16, 255);
    return r;
}

// Key for a bake of this input. Order matters: the same triangles appended in another order give
// another key, which costs a new bake but never a wrong match on that account.
uint64_t ContentHash(const BuildInput& input, const NavMeshBuildSettings& settings) {
    // Hashing resolved values lets settings that bake alike share a key, such as a cellSize of 0
    // and of -1.
    const NavMeshBuildSettings s = Resolve(settings);
    Fnv f;
    f.Pod(kFormatVersion);
    // Fields are hashed one by one so that struct padding stays out. A new setting that affects
    // the bake must be added here, or old caches would be taken for it.
    f.Pod(s.agentRadius);
    f.Pod(s.agentHeight);
    f.Pod(s.maxSlope);
    f.Pod(s.stepHeight);
    f.Pod(s.cellSize);
    f.Pod(s.cellHeight);
    f.Pod(s.tileSize);
    // The lengths mark where one array ends and the next begins. The areas need none, having one
    // byte per triangle.
    f.Pod(input.vertices.size());
    f.Bytes(input.vertices.data(), input.vertices.size() * sizeof(float));
    f.Pod(input.triangles.size());
    f.Bytes(input.triangles.data(), input.triangles.size() * sizeof(int));
    f.Bytes(input.areas.data(), input.areas.size());
    return f.h;
}

// Runs the Recast steps for each grid tile and packs the layers for the tile cache. Returns
// nothing when there is no walkable ground or when any step fails; a failed tile gives up the
// whole bake rather than leaving a hole.
std::optional<BakedMesh> Bake(const BuildInput& input, const NavMeshBuildSettings& settings) {
    if (input.Empty()) return std::nullopt;
    const NavMeshBuildSettings s = Resolve(settings);
    const int nverts = static_cast<int>(input.vertices.size() / 3);
    const int ntris = static_cast<int>(input.triangles.size() / 3);

    // Faces steeper than the slope, or facing down, are not walkable.
    std::vector<uint8_t> areas = input.areas;
    // Compared with the upward part of the unit normal: at 60 degrees minUp is 0.5, so a face
    // whose normal has y 0.7 stays walkable and one with 0.4 does not.
    const float minUp = std::cos(s.maxSlope * kDeg2Rad);
    bool anyWalkable = false;
    for (int i = 0; i < ntris; ++i) {
        if (areas[i] == RC_NULL_AREA) continue;
        const float* v0 = &input.vertices[input.triangles[i * 3] * 3];
        const float* v1 = &input.vertices[input.triangles[i * 3 + 1] * 3];
        const float* v2 = &input.vertices[input.triangles[i * 3 + 2] * 3];
        float e0[3], e1[3], n[3];
        rcVsub(e0, v1, v0);
        rcVsub(e1, v2, v0);
        // Winding decides which way a face looks: (0,0,0), (0,0,1), (1,0,0) gives a normal along
        // +y, and the reverse order faces down.
        rcVcross(n, e0, e1);
        const float len = std::sqrt(rcVdot(n, n));
        // The length test comes first so that a triangle without area is not divided by zero.
        if (len <= 0 || n[1] / len <= minUp)
            areas[i] = RC_NULL_AREA;
        else
            anyWalkable = true;
    }
    if (!anyWalkable) return std::nullopt;
    float bmin[3], bmax[3];
    rcCalcBounds(input.vertices.data(), nverts, bmin, bmax);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding always goes against the agent: height and radius up, step down. With 0.25 high and
    // 0.2 wide cells, height 2 gives 8, step 0.4 gives 1 and radius 0.5 gives 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.stepHeight / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // Each tile is built with a margin of its neighbours' geometry, so that erosion and filtering
    // near its edge see what lies beyond. With radius 3 and tileSize 64 the border is 6 and the
    // field 76 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    BakedMesh baked;
    // Rounds up so a partly covered tile counts: 130 cells at tileSize 64 make 3 tiles.
    baked.tilesX = (gw + cfg.tileSize - 1) / cfg.tileSize;
    baked.tilesZ = (gh + cfg.tileSize - 1) / cfg.tileSize;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;

    dtTileCacheParams& tc = baked.cacheParams;
    dtVcopy(tc.orig, bmin);
    tc.cs = cfg.cs;
    tc.ch = cfg.ch;
    tc.width = cfg.tileSize;
    tc.height = cfg.tileSize;
    // The tile cache takes agent sizes in world units, unlike the cell counts in cfg.
    tc.walkableHeight = s.agentHeight;
    tc.walkableRadius = s.agentRadius;
    tc.walkableClimb = s.stepHeight;
    tc.maxSimplificationError = cfg.maxSimplificationError;
    tc.maxTiles = baked.tilesX * baked.tilesZ * kMaxLayersPerTile;
    tc.maxObstacles = kMaxObstacles;

    dtNavMeshParams& nm = baked.meshParams;
    dtVcopy(nm.orig, bmin);
    nm.tileWidth = tileWorld;
    nm.tileHeight = tileWorld;
    // Tile and polygon indices share 22 bits. A 3 by 2 grid needs 24 slots, rounded to 32, so 5
    // bits go to tiles and 17 are left for 131072 polygons per tile. The cap of 14 leaves at least
    // 8 bits for polygons.
    const int tileBits = std::min(Log2(NextPow2(tc.maxTiles)), 14);
    nm.maxTiles = 1 << tileBits;
    nm.maxPolys = 1 << (22 - tileBits);

    // Built with false to turn off Recast's logging and timers.
    rcContext ctx(false);
    for (int tz = 0; tz < baked.tilesZ; ++tz) {
        for (int tx = 0; tx < baked.tilesX; ++tx) {
            float tbmin[3] = {bmin[0] + tx * tileWorld, bmin[1], bmin[2] + tz * tileWorld};
            float tbmax[3] = {bmin[0] + (tx + 1) * tileWorld, bmax[1],
                              bmin[2] + (tz + 1) * tileWorld};
            const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
            rcVcopy(cfg.bmin, tbmin);
            rcVcopy(cfg.bmax, tbmax);
            // The margin is added only in x and z; the height range already spans the whole input.
            cfg.bmin[0] -= border;
            cfg.bmin[2] -= border;
            cfg.bmax[0] += border;
            cfg.bmax[2] += border;

            std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
            if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin,
                                               cfg.bmax, cfg.cs, cfg.ch))
                return std::nullopt;
            if (!rcRasterizeTriangles(&ctx, input.vertices.data(), nverts, input.triangles.data(),
                                      areas.data(), ntris, *solid, cfg.walkableClimb))
                return std::nullopt;
            // This filter can make a span walkable again, while the next two only take walkability
            // away. It has to run first, or it could reopen what they closed.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

            std::unique_ptr<rcCompactHeightfield, HeightfieldDeleter> chf(
                rcAllocCompactHeightfield());
            if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                                   *solid, *chf))
                return std::nullopt;
            // The compact field has its own copy of the data, so the larger one can go before more
            // is allocated.
            solid.reset();
            // Pulls walkable ground back from walls and edges by the agent radius, so a path can
            // treat the agent as a point.
            if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return std::nullopt;

            std::unique_ptr<rcHeightfieldLayerSet, HeightfieldDeleter> lset(
                rcAllocHeightfieldLayerSet());
            // Splits overlapping floors into separate layers, since one layer holds a single
            // height per cell, and trims the border off again.
            if (!lset ||
                !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset))
                return std::nullopt;

            // Keeping at most kMaxLayersPerTile holds the total within maxTiles; higher layers are
            // left out.
            for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                // Detour calls the second grid axis y; here it runs along world z.
                header.ty = tz;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusFailed(dtBuildTileCacheLayer(&Codec(), &header, layer.heights,
                                                         layer.areas, layer.cons, &data, &size)))
                    return std::nullopt;
                TakeDetourData(data, size, baked.layers.emplace_back());
            }
        }
    }
    // A walkable triangle can still leave nothing, for example when erosion removes a ledge
    // narrower than the agent.
    if (baked.layers.empty()) return std::nullopt;
    return baked;
}

// Sixteen digits with leading zeros keep names the same length: hash 255 gives
// 00000000000000ff.navmesh.
std::string CacheFilePath(const std::string& dir, uint64_t hash) {
    return (std::filesystem::path(dir) / fmt::format("{:016x}.navmesh", hash)).string();
}

// File: magic, version, content hash, body size, body checksum, then the body (both
// parameter blocks, the tile grid, and each layer with its size).
std::optional<BakedMesh> ReadCache(const std::string& file, uint64_t hash) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(file, ec);
    // 8 + 4 + 24 = 36 bytes, the sum of the fields written in WriteCache without struct padding.
    constexpr size_t kHeader = sizeof(kMagic) + sizeof(uint32_t) + 3 * sizeof(uint64_t);
    // A missing file sets ec and simply reads as no cache. The 256 MiB limit is checked before the
    // buffer is allocated.
    if (ec || fileSize < kHeader || fileSize > (256u << 20)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(fileSize);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(fileSize)))
        return std::nullopt;

    Reader r{bytes.data(), bytes.size()};
    char magic[8];
    uint32_t version = 0;
    uint64_t storedHash = 0, bodySize = 0, checksum = 0;
    if (!r.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return std::nullopt;
    if (!r.TakePod(version) || version != kFormatVersion) return std::nullopt;
    if (!r.TakePod(storedHash) || storedHash != hash) return std::nullopt;
    // The body must fill the rest of the file exactly, so a cut or extended file is refused before
    // hashing.
    if (!r.TakePod(bodySize) || !r.TakePod(checksum) || bodySize != r.left) return std::nullopt;
    Fnv f;
    f.Bytes(r.p, r.left);
    if (f.h != checksum) return std::nullopt;

    BakedMesh baked;
    int32_t layerCount = 0;
    if (!r.TakePod(baked.cacheParams) || !r.TakePod(baked.meshParams) || !r.TakePod(baked.tilesX) ||
        !r.TakePod(baked.tilesZ) || !r.TakePod(layerCount))
        return std::nullopt;
    // maxTiles comes from the file as well, but Bake sets it to the grid size times
    // kMaxLayersPerTile, so a real layer count can't exceed it.
    if (baked.tilesX <= 0 || baked.tilesZ <= 0 || baked.tilesX > 4096 || baked.tilesZ > 4096 ||
        layerCount <= 0 || layerCount > baked.cacheParams.maxTiles)
        return std::nullopt;
    for (int32_t i = 0; i < layerCount; ++i) {
        uint32_t size = 0;
        // The lower limit guarantees a whole header to copy below; the upper one stops a bad size
        // before it allocates and means the Take that follows can't fail.
        if (!r.TakePod(size) || size < sizeof(dtTileCacheLayerHeader) || size > r.left)
            return std::nullopt;
        std::vector<uint8_t> layer(size);
        r.Take(layer.data(), size);
        dtTileCacheLayerHeader header;
        // Copied out because a byte buffer promises no alignment for the header.
        std::memcpy(&header, layer.data(), sizeof header);
        if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION)
            return std::nullopt;
        baked.layers.push_back(std::move(layer));
    }
    if (r.left != 0) return std::nullopt;
    return baked;
}

// Returns false when the file can't be written. The body is built in memory first because its size
// and checksum come before it in the file.
bool WriteCache(const std::string& file, uint64_t hash, const BakedMesh& baked) {
    std::vector<uint8_t> body;
    PutPod(body, baked.cacheParams);
    PutPod(body, baked.meshParams);
    PutPod(body, baked.tilesX);
    PutPod(body, baked.tilesZ);
    PutPod(body, static_cast<int32_t>(baked.layers.size()));
    for (const auto& layer : baked.layers) {
        PutPod(body, static_cast<uint32_t>(layer.size()));
        Put(body, layer.data(), layer.size());
    }
    Fnv f;
    f.Bytes(body.data(), body.size());

    std::error_code ec;
    const std::filesystem::path path(file);
    // The error is not checked here: it also arises when the path has no parent, and a directory
    // that is really missing makes the open below fail.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Written aside and renamed, so a reader never sees half a file.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename, so buffered bytes are written out
        // and no handle is open on the file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(kMagic, sizeof kMagic);
        const uint64_t bodySize = body.size();
        out.write(reinterpret_cast<const char*>(&kFormatVersion), sizeof kFormatVersion);
        out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
        out.write(reinterpret_cast<const char*>(&bodySize), sizeof bodySize);
        out.write(reinterpret_cast<const char*>(&f.h), sizeof f.h);
        out.write(reinterpret_cast<const char*>(body.data()),
                  static_cast<std::streamsize>(body.size()));
        if (!out) return false;
    }
    // Replaces an earlier file of the same name. If that fails, the temporary file is removed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::nav
