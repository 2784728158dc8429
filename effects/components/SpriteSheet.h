#pragma once
// QvSpriteSheet: plays a tile-sheet animation on a mesh object, optionally scrolling the
// texture and letting every vertex bob on its own sine wave.
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {
class MeshRenderer;
class MeshFilter;
}  // namespace engine

namespace effects {

class QvSpriteSheet : public engine::Component {
    ENGINE_COMPONENT(QvSpriteSheet, engine::Component)
public:
    int TileX = 8;
    int TileY = 8;
    float RollingSpeedX = 0;
    float RollingSpeedY = 0;
    float WaveRange = 0.1f;
    float WaveFrequency = 1;
    int Frames = 24;

    void Start() override;
    void Update() override;
    // One frame with a given step (Update uses the frame time).
    void Step(float dt);

    const std::vector<std::shared_ptr<engine::Texture>>& Tiles() const { return mSegmentTextures; }
    int CurrentTile() const;
    std::vector<float>& VertexPhases() { return mVerticesTime; }

    static void Describe(engine::TypeBuilder<QvSpriteSheet>& t);

private:
    bool NecessaryPartsTest();
    void ResetTextures();

    engine::MeshRenderer* mMeshRender = nullptr;
    engine::MeshFilter* mMeshFilter = nullptr;
    std::shared_ptr<engine::Mesh> mMesh;  // this object's own copy, bobbed in place
    std::vector<std::shared_ptr<engine::Texture>> mSegmentTextures;
    float mSpriteSheetIndex = 0;
    std::vector<float> mVerticesTime;
    std::vector<engine::Vec3> mVertices;
    bool mReady = false;
};

}  // namespace effects
