#pragma once
// A grid of roaming points over a rectangle of the yard, each tagged by its distance from a
// centre cell, filtered once against the navigation mesh, queried for a random point with
// given tags.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

class RandomPoints : public engine::Component {
    ENGINE_COMPONENT(RandomPoints, engine::Component)
public:
    enum PointTag : uint32_t { CenterPoint = 1, CenterArea = 2, OutSide = 4, All = 7 };
    struct Point {
        engine::Vec3 Pos{0};
        uint32_t pointTag = 0;
    };

    float Width = 1;
    float Height = 1;
    int WidthTileNum = 1;
    int HeightTileNum = 1;
    int CenterPosX = 0;
    int CenterPosY = 0;
    float CenterRadius = 0;
    engine::Vec2 Offset{0, 0};

    // Builds the grid; with filter, drops the points the mesh cannot reach from the centre.
    void ResetPoints(bool filter = true);
    void Add(const engine::Vec3& pos, uint32_t pointTag) { mPoints.push_back({pos, pointTag}); }
    // Index of a random point sharing a bit with pointTag, -1 (logged) when none does.
    int RandomQuery(uint32_t pointTag) const;
    int QueryIndex(const engine::Vec3& pos) const;
    const std::vector<Point>& Points() const { return mPoints; }

    void Awake() override { ResetPoints(); }
    static void Describe(engine::TypeBuilder<RandomPoints>& t);

private:
    std::vector<Point> mPoints;
};
