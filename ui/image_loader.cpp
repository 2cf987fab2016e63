#include "ui/image_loader.h"

#include <wincodec.h>

#include "ui/application.h"
#include "ui/error.h"

namespace ui {

ImageLoader::~ImageLoader() {
  if (Pending()) Application::Get().EndWork();
}

void ImageLoader::Load(const std::wstring& path, SIZE keep, Done done) {
  bool pending = Pending();
  decoding_.Ask(File{path, keep}, [done = std::move(done)](Decoded decoded) {
    Application::Get().EndWork();
    done(std::move(decoded.image), decoded.error);
  });
  if (!pending) Application::Get().BeginWork();
}

ImageLoader::Decoded ImageLoader::Decode(const File& file, const std::function<bool()>& cancelled) {
  Decoded decoded;
  // COM and a factory of its own: nothing made on the UI thread is used here.
  HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  try {
    ThrowIfFailed(com, L"Cannot start COM for decoding pictures");
    decoded.image = Image::FromFile(file.path, file.keep, *NewImagingFactory().Get(), cancelled);
  } catch (...) {
    decoded.error = CurrentExceptionText();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return decoded;
}

}  // namespace ui
