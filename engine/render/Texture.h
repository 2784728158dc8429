#pragma once
// Textures keep their pixels on the CPU (row 0 at the bottom, like texture v) and upload
// on Apply or on first use, so they work the same without a GPU.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"

namespace engine {

enum class TextureFormat { RGBA32, RGB24, Alpha8 };
enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> Create(int width, int height,
                                           TextureFormat format = TextureFormat::RGBA32);
    // The image's top row becomes the top of the texture (v = 1).
    static std::shared_ptr<Texture> FromImage(const Image& image);
    // Bottom-up RGBA8 rows.
    static std::shared_ptr<Texture> FromPixels(int width, int height,
                                               const std::vector<uint8_t>& rgba);
    // A shared 4x4 white texture for untextured draws.
    static std::shared_ptr<Texture> White();

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    TextureFormat Format() const { return mFormat; }
    TextureWrapMode WrapMode = TextureWrapMode::Repeat;
    FilterMode Filter = FilterMode::Bilinear;
    std::string Name;

    // x, y from the bottom-left; out-of-range reads clamp, writes are ignored.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    std::vector<Color> GetPixels() const;
    // Bottom-up, width * height colours; a wrong size is logged and ignored.
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels32(const std::vector<uint8_t>& rgba);
    const std::vector<uint8_t>& RawPixels() const { return mPixels; }
    // In-place access for bulk writers (glyph atlases); counts as a change.
    std::vector<uint8_t>& EditPixels() {
        ++mVersion;
        return mPixels;
    }
    // Sends changed pixels to the GPU.
    void Apply();
    bool Resize(int width, int height);
    // Reads `source` (bottom-left pixel rect) of the current render target into this
    // texture at (destX, destY). Blank pixels without a GPU. Call Apply afterwards.
    void ReadPixels(const Rect& source, int destX, int destY);
    // Top-down copy.
    Image ToImage() const;
    std::vector<uint8_t> EncodeToPng() const { return ToImage().EncodePng(); }
    std::vector<uint8_t> EncodeToJpeg(int quality = 75) const {
        return ToImage().EncodeJpeg(quality);
    }

    virtual bool IsRenderTexture() const { return false; }

    // Renderer side: the GL texture name (0 without a GPU), uploading first when needed.
    virtual unsigned GpuHandle();
    uint64_t Version() const { return mVersion; }

protected:
    void ReleaseGpu();
    int mWidth;
    int mHeight;
    TextureFormat mFormat;
    std::vector<uint8_t> mPixels;  // RGBA8 always, bottom-up
    unsigned mGl = 0;
    uint64_t mGlGeneration = 0;
    uint64_t mVersion = 1;
    uint64_t mUploaded = 0;
    TextureWrapMode mUploadedWrap = TextureWrapMode::Repeat;
    FilterMode mUploadedFilter = FilterMode::Bilinear;
};

// ARGB32: four 8-bit channels. R8: one 8-bit channel, a quarter of the memory and fill; it
// is sampled (and read back) as white with that channel as alpha, so a projector or sprite
// takes it as a coverage mask.
enum class RenderTextureFormat { ARGB32, R8 };

// A colour + depth target. Its pixels live on the GPU; GetPixel/ToImage read them back.
// Filter and WrapMode (clamped unless set) take effect the next time the target is used.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;
    static std::shared_ptr<RenderTexture> Create(
        int width, int height, int depthBits = 24,
        RenderTextureFormat format = RenderTextureFormat::ARGB32);

    RenderTextureFormat ColorFormat() const { return mColorFormat; }
    int DepthBits() const { return mDepthBits; }
    // The samples a scene asks for; kept for the settings that name it. What is drawn is
    // Samples().
    int AntiAliasing = 1;

    bool IsRenderTexture() const override { return true; }
    unsigned GpuHandle() override;
    // Binds as the draw target; false without a GPU.
    bool Bind();
    // Copies the GPU pixels into the CPU copy (GetPixel, ToImage and Encode use it).
    void Download();
    // Samples per pixel it is drawn with (0: one). Made with the device's target samples
    // (none for a one-channel mask); they are resolved into the texture before it is sampled
    // or read.
    int Samples() const { return mSamples; }
    // Renderer side: the single-sampled framebuffer holding its pixels, resolved first.
    unsigned ResolvedFramebuffer();

    // The target that GL-style drawing and Texture::ReadPixels use; null is the screen.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* target);

private:
    void Allocate();
    void ApplySampling();
    bool Ready();
    void Resolve();
    int mDepthBits;
    RenderTextureFormat mColorFormat;
    int mSamples = 0;
    unsigned mFbo = 0;
    unsigned mDepth = 0;
    // Multisampled: drawing goes to these, and is blitted into the texture when it is used.
    unsigned mSampleFbo = 0;
    unsigned mSampleColor = 0;
    bool mUnresolved = false;
};

}  // namespace engine
