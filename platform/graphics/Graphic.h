#pragma once
// The picture base of the class library: something with a size that can draw itself
// into a rectangle of a canvas and stream itself in its file format.

#include <functional>
#include <string>

#include "platform/graphics/Types.h"

class TCanvas;
class TStream;

// The base of pictures that load, save and draw themselves.
class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Draws the picture stretched to rect (logical coordinates of the canvas).
    virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;

    // Reads or writes the whole picture in its file format. A malformed picture raises
    // EInvalidGraphic and leaves the object unchanged.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);

    std::function<void()> OnChange;

protected:
    void Changed();

    bool transparent_ = false;
};
