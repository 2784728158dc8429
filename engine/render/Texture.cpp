/*
 * Holds textures as RGBA8 bytes on the CPU and mirrors them to OpenGL objects on demand. Edits
 * change the bytes and bump a version counter; asking for the GPU handle compares that counter
 * with the last uploaded one and sends the pixels only when they differ. A render texture turns
 * this round: drawing happens on the GPU, multisampled drawing is resolved into its texture before
 * the handle is given out, and Download copies the result back to the CPU. Both remember the GL
 * generation their names were made under, and make new ones when it has changed.
 */
#include "engine/render/Texture.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Device.h"
#include "engine/render/GlHeaders.h"

namespace engine {

namespace {
uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// Returned by reference so that SetActive and the destructor write the same slot. The pointer owns
// nothing, which is why a dying target has to clear it.
RenderTexture*& ActiveTarget() {
    static RenderTexture* active = nullptr;
    return active;
}
}  // namespace

// A zero or negative size becomes 1, so there is at least one pixel and the clamp ranges in
// GetPixel stay valid.
Texture::Texture(int width, int height, TextureFormat format)
    : mWidth(std::max(width, 1)), mHeight(std::max(height, 1)), mFormat(format) {
    // The cast makes the whole product size_t, so a large texture does not overflow int. Filling
    // with 255 means opaque white.
    mPixels.assign(size_t(mWidth) * mHeight * 4, 255);
}

Texture::~Texture() {
    ReleaseGpu();
}

void Texture::ReleaseGpu() {
    detail::ReleaseTexture(mGl, mGlGeneration);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, TextureFormat format) {
    return std::make_shared<Texture>(width, height, format);
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image) {
    auto t = std::make_shared<Texture>(image.width, image.height);
    // An image with too few bytes for its stated size gives a white texture; copying it would read
    // past the end of its data.
    if (image.Empty() || image.rgba.size() < size_t(image.width) * image.height * 4) return t;
    const size_t row = size_t(image.width) * 4;
    // Image rows run top down and texture rows bottom up: at height 4, texture row 0 comes from
    // image row 3.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&t->mPixels[size_t(y) * row], &image.rgba[size_t(image.height - 1 - y) * row],
                    row);
    return t;
}

// A byte count that does not fit the size is refused by SetPixels32; the caller still gets a
// texture, left white.
std::shared_ptr<Texture> Texture::FromPixels(int width, int height,
                                             const std::vector<uint8_t>& rgba) {
    auto t = std::make_shared<Texture>(width, height);
    t->SetPixels32(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::White() {
    // Made on the first call, and only once even if threads race to it. Every caller gets the same
    // object, so a change to its pixels or sampling shows for all of them.
    static const std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(4, 4);
        t->Name = "white";
        return t;
    }();
    return white;
}

Color Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, mWidth - 1);
    y = std::clamp(y, 0, mHeight - 1);
    // Rows are packed with four bytes a pixel: at width 10, pixel (3, 2) starts at byte (2 * 10 +
    // 3) * 4 = 92.
    const uint8_t* p = &mPixels[(size_t(y) * mWidth + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    uint8_t* p = &mPixels[(size_t(y) * mWidth + x) * 4];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
    // RGB24 still takes four bytes a pixel here; its alpha is held at 255 so that it uploads as
    // opaque.
    p[3] = mFormat == TextureFormat::RGB24 ? 255 : ToByte(c.a);
    // Without the bump, GpuHandle would take the GPU copy for current and skip the upload.
    ++mVersion;
}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out(size_t(mWidth) * mHeight);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &mPixels[i * 4];
        out[i] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    return out;
}

void Texture::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != size_t(mWidth) * mHeight) {
        Log::ErrorF("SetPixels: {} colours for a {}x{} texture", colors.size(), mWidth, mHeight);
        return;
    }
    for (size_t i = 0; i < colors.size(); ++i) {
        uint8_t* p = &mPixels[i * 4];
        const Color& c = colors[i];
        p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b);
        p[3] = mFormat == TextureFormat::RGB24 ? 255 : ToByte(c.a);
    }
    // One bump covers the whole batch, since the version only has to differ from the uploaded one.
    ++mVersion;
}

void Texture::SetPixels32(const std::vector<uint8_t>& rgba) {
    // mPixels must stay exactly width * height * 4 bytes long, because the upload and the row
    // copies read that much without checking.
    if (rgba.size() != mPixels.size()) {
        Log::ErrorF("SetPixels32: {} bytes for a {}x{} texture", rgba.size(), mWidth, mHeight);
        return;
    }
    mPixels = rgba;
    ++mVersion;
}

// Discards the old contents and leaves the new area white. A size that is not positive is refused
// with nothing changed, where the constructor would raise it to 1.
bool Texture::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    mWidth = width;
    mHeight = height;
    mPixels.assign(size_t(mWidth) * mHeight * 4, 255);
    ++mVersion;
    return true;
}

// Uploading is a side effect of GpuHandle, so the result can be dropped. The call is virtual: on a
// render texture it allocates and resolves instead.
void Texture::Apply() {
    if (detail::GlReady()) GpuHandle();
}

unsigned Texture::GpuHandle() {
    if (!detail::GlReady()) return 0;
    // Names from another generation are forgotten, not deleted, because the same number may now
    // belong to something else. mVersion starts at 1 and counts up, so zeroing mUploaded forces a
    // full upload.
    if (mGlGeneration != detail::GlGeneration()) {
        mGl = 0;
        mUploaded = 0;
    }
    const bool fresh = mGl == 0;
    if (fresh) {
        glGenTextures(1, &mGl);
        mGlGeneration = detail::GlGeneration();
    }
    glBindTexture(GL_TEXTURE_2D, mGl);
    // The texture was bound directly, so GL state cached elsewhere may no longer match.
    detail::InvalidateState();
    if (mUploaded != mVersion) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mWidth, mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     mPixels.data());
        // New base pixels leave the smaller mip levels out of date.
        if (Filter == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
        mUploaded = mVersion;
    }
    // Filter and WrapMode are public fields that change without touching the version, so they are
    // compared on their own. A fresh GL name starts with GL's defaults and needs them set even
    // when the remembered values match.
    if (fresh || mUploadedWrap != WrapMode || mUploadedFilter != Filter) {
        const GLint wrap = WrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        const GLint mag = Filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        // GL has no mipmapped magnification, so Trilinear differs from Bilinear only when
        // minifying.
        const GLint min = Filter == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : mag;
        // A switch to Trilinear can come without an upload. The levels must exist by then, or the
        // mipmapped filter would leave the texture incomplete.
        if (Filter == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        mUploadedWrap = WrapMode;
        mUploadedFilter = Filter;
    }
    return mGl;
}

void Texture::ReadPixels(const Rect& source, int destX, int destY) {
    // Fractions are cut off: a rect 10.9 wide reads 10 pixels, and one narrower than 1 reads
    // nothing.
    const int w = int(source.width), h = int(source.height);
    if (w <= 0 || h <= 0) return;
    // Something else may have been bound since SetActive. With no active target, whatever is bound
    // now is read.
    if (auto* rt = RenderTexture::Active(); rt && detail::BoundTarget() != rt)
        detail::BindTarget(rt);
    const std::vector<uint8_t> px = detail::ReadBound(int(source.x), int(source.y), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = destX + x, ty = destY + y;
            // Clips pixel by pixel: at width 8 and destX 6, a source 4 wide fills only columns 6
            // and 7.
            if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight) continue;
            uint8_t* p = &mPixels[(size_t(ty) * mWidth + tx) * 4];
            std::memcpy(p, &px[(size_t(y) * w + x) * 4], 4);
            if (mFormat == TextureFormat::RGB24) p[3] = 255;
        }
    ++mVersion;
}

// Works from the CPU copy alone, so a render texture needs Download first to show what was drawn.
// The row flip mirrors the one in FromImage, so the two undo each other.
Image Texture::ToImage() const {
    Image img;
    img.width = mWidth;
    img.height = mHeight;
    img.rgba.resize(mPixels.size());
    const size_t row = size_t(mWidth) * 4;
    for (int y = 0; y < mHeight; ++y)
        std::memcpy(&img.rgba[size_t(y) * row], &mPixels[size_t(mHeight - 1 - y) * row], row);
    return img;
}

// --- RenderTexture ---------------------------------------------------------------------

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture(width, height, TextureFormat::RGBA32),
      mDepthBits(std::max(depthBits, 0)),
      mColorFormat(format) {
    // The base class default is Repeat, which would let filtering at one edge pick up the opposite
    // one.
    WrapMode = TextureWrapMode::Clamp;
    // Matches the zero clear in Allocate, so the CPU copy agrees with a target that has not been
    // drawn to.
    std::fill(mPixels.begin(), mPixels.end(), 0);
    if (mColorFormat == RenderTextureFormat::R8)  // white with no coverage
        for (size_t i = 0; i + 3 < mPixels.size(); i += 4)
            mPixels[i] = mPixels[i + 1] = mPixels[i + 2] = 255;
}

// Both references to this object are dropped before its framebuffers go. Names are deleted only
// under the generation that made them. The colour texture is left to the base destructor.
RenderTexture::~RenderTexture() {
    if (ActiveTarget() == this) ActiveTarget() = nullptr;
    if (detail::BoundTarget() == this) detail::BindTarget(nullptr);
    if (detail::GlReady() && mGlGeneration == detail::GlGeneration()) {
        if (mFbo) glDeleteFramebuffers(1, &mFbo);
        if (mDepth) glDeleteRenderbuffers(1, &mDepth);
        if (mSampleFbo) glDeleteFramebuffers(1, &mSampleFbo);
        if (mSampleColor) glDeleteRenderbuffers(1, &mSampleColor);
    }
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits,
                                                     RenderTextureFormat format) {
    return std::make_shared<RenderTexture>(width, height, depthBits, format);
}

// Acts on whatever is bound to GL_TEXTURE_2D, so callers bind mGl first. Trilinear falls back to
// GL_LINEAR, because no mip levels are made for a target.
void RenderTexture::ApplySampling() {
    const GLint filter = Filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = WrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    mUploadedWrap = WrapMode;
    mUploadedFilter = Filter;
}

// Expects the old names to be zeroed already, and leaves one of the new framebuffers bound; Ready
// handles both. With more than one sample, drawing goes to mSampleFbo and mFbo only wraps the
// texture; otherwise mFbo takes the drawing itself.
void RenderTexture::Allocate() {
    mGlGeneration = detail::GlGeneration();
    // A one-channel mask is read through bilinear filtering, which softens it anyway.
    mSamples = mColorFormat == RenderTextureFormat::R8 ? 0 : detail::TargetSamples();
    glGenTextures(1, &mGl);
    glBindTexture(GL_TEXTURE_2D, mGl);
    detail::InvalidateState();
    if (mColorFormat == RenderTextureFormat::R8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, mWidth, mHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        // Sampling gives white with the stored channel as alpha: 0.25 reads as (1, 1, 1, 0.25).
        const GLint mask[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, mask);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mWidth, mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    ApplySampling();
    glGenFramebuffers(1, &mFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mGl, 0);
    if (mSamples > 1) {
        // The texture is only the resolve's destination; depth belongs with the samples.
        glGenRenderbuffers(1, &mSampleColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mSampleColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, mSamples, GL_RGBA8, mWidth, mHeight);
        glGenFramebuffers(1, &mSampleFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, mSampleFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  mSampleColor);
    }
    // Depth attaches to the framebuffer bound last, which is the multisampled one if it was made.
    // Its sample count has to equal the colour's, or the framebuffer is incomplete. Any positive
    // mDepthBits gives the same storage.
    if (mDepthBits > 0) {
        glGenRenderbuffers(1, &mDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
        if (mSamples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, mSamples, GL_DEPTH24_STENCIL8, mWidth,
                                             mHeight);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, mWidth, mHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  mDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::ErrorF("Render texture {}x{} is incomplete", mWidth, mHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The texture can be sampled before the first draw, and with mUnresolved false no blit would
    // fill it.
    if (mSamples > 1) {
        glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    mUnresolved = false;
    mUploaded = mVersion;
}

bool RenderTexture::Ready() {
    if (!detail::GlReady()) return false;
    if (mGlGeneration != detail::GlGeneration() || !mFbo) {
        mGl = mFbo = mDepth = mSampleFbo = mSampleColor = 0;
        RenderTexture* keep = detail::BoundTarget();
        Allocate();
        // Allocate changed the framebuffer binding, so a different target that was in use is bound
        // again.
        if (keep != this) detail::BindTarget(keep);
    } else if (mUploadedWrap != WrapMode || mUploadedFilter != Filter) {
        glBindTexture(GL_TEXTURE_2D, mGl);
        detail::InvalidateState();
        ApplySampling();
    }
    return true;
}

void RenderTexture::Resolve() {
    if (!mUnresolved || !mSampleFbo) return;
    mUnresolved = false;
    // The blit obeys the scissor; whatever is bound for drawing keeps drawing afterwards.
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mSampleFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFbo);
    // Resolving samples needs source and destination rectangles of equal size. Only colour is
    // copied; depth stays with the samples.
    glBlitFramebuffer(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

unsigned RenderTexture::GpuHandle() {
    if (!Ready()) return 0;
    Resolve();
    return mGl;
}

unsigned RenderTexture::ResolvedFramebuffer() {
    if (!Ready()) return 0;
    Resolve();
    return mFbo;
}

bool RenderTexture::Bind() {
    if (!Ready()) return false;
    if (mSampleFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, mSampleFbo);
        // Bound to be drawn into: resolved again before its next use.
        mUnresolved = true;
        return true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    return true;
}

// Borrows the target binding for the read and then gives it back. Without a GPU the CPU copy and
// its version stay as they were.
void RenderTexture::Download() {
    if (!detail::GlReady()) return;
    RenderTexture* keep = detail::BoundTarget();
    detail::BindTarget(this);
    mPixels = detail::ReadBound(0, 0, mWidth, mHeight);
    detail::BindTarget(keep);
    if (mColorFormat == RenderTextureFormat::R8)  // read as it samples: white, coverage in alpha
        for (size_t i = 0; i + 3 < mPixels.size(); i += 4) {
            // Alpha has to be taken before red is overwritten: a stored 64 becomes (255, 255, 255,
            // 64).
            mPixels[i + 3] = mPixels[i];
            mPixels[i] = mPixels[i + 1] = mPixels[i + 2] = 255;
        }
    ++mVersion;
    mUploaded = mVersion;  // the GPU already holds these pixels
}

RenderTexture* RenderTexture::Active() {
    return ActiveTarget();
}

void RenderTexture::SetActive(RenderTexture* target) {
    // Slot and binding are set together, so ReadPixels has to rebind only if something else was
    // bound in between.
    ActiveTarget() = target;
    detail::BindTarget(target);
    // Like a freshly bound target, drawing covers all of it.
    const Vec2 size = detail::BoundTargetSize();
    detail::SetViewport({0, 0, size.x, size.y});
}

}  // namespace engine
