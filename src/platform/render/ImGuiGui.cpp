/*
 * Maps game interface calls onto Dear ImGui and draws the result with its SDL and OpenGL 3
 * backends. beginFrame works out the scale from drawable pixels to window points and opens a
 * full-screen host window; areas, scroll views and widgets then go into whichever window is
 * innermost, and endFrame closes what is left and renders. stack_ records how each open region was
 * begun, because top-level windows and children need different closing calls. The counters restart
 * with every frame, so widgets keep their ids only while they are called in the same order.
 */
#include "platform/render/ImGuiGui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/Engine.h"
#include "platform/render/Gl.h"

namespace platform::render {

ImGuiGui::ImGuiGui(SDL_Window* window, SDL_GLContext context, const std::string& fontPath) : window_(window) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the overlay is worth keeping between runs
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 6;
  style.FrameRounding = 5;
  // Vietnamese names need the tone-marked glyphs.
  if (!fontPath.empty())
    io.Fonts->AddFontFromFileTTF(fontPath.c_str(), 18.0f, nullptr, io.Fonts->GetGlyphRangesVietnamese());
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init(contextIsEs() ? "#version 300 es" : "#version 330 core");
  // This size is the hard limit for textField: 1023 bytes of text and the terminator, whatever
  // maxLength asks for.
  buffer_.resize(1024);
}

// The backends go before the context, because their shutdown still reads state held in it.
ImGuiGui::~ImGuiGui() {
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiGui::processEvent(const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); }

void ImGuiGui::beginFrame(const core::Screen& screen) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // A window 800 points wide with 1600 drawable pixels gives 0.5. A screen without width falls
  // back to 1 instead of dividing by zero.
  scale_ = screen.width > 0 ? float(ww) / float(screen.width) : 1.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(float(ww), float(wh)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##eleven_overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove);
  // Begin has already taken the zero padding, so popping it here keeps it from reaching windows
  // opened later in the frame.
  ImGui::PopStyleVar();
  stack_.clear();
  areas_ = 0;
  widgets_ = 0;
  inFrame_ = true;
}

void ImGuiGui::endFrame() {
  if (!inFrame_) return;
  // Areas a caller left open are closed here so ImGui's stack stays balanced.
  while (!stack_.empty()) pop();
  ImGui::End();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  inFrame_ = false;
}

// SetCursorPos counts from the corner of the current window, so inside an area the rectangle is
// relative to that area, not to the screen.
void ImGuiGui::at(const Rect& r) { ImGui::SetCursorPos(ImVec2(r.x * scale_, r.y * scale_)); }

// The outermost area becomes a window of its own, placed in screen coordinates; one opened inside
// another region becomes a child placed relative to its parent. The numbered id stays the same
// from frame to frame as long as areas are begun in the same order.
void ImGuiGui::beginArea(const Rect& r) {
  char id[32];
  std::snprintf(id, sizeof id, "##area%d", areas_++);
  if (stack_.empty()) {
    ImGui::SetNextWindowPos(ImVec2(r.x * scale_, r.y * scale_));
    ImGui::SetNextWindowSize(ImVec2(r.w * scale_, r.h * scale_));
    // An area is a layout region, not a panel: no background, no padding, nothing to click.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar(2);
    stack_.push_back(true);
  } else {
    at(r);
    ImGui::BeginChild(id, ImVec2(r.w * scale_, r.h * scale_), false, ImGuiWindowFlags_NoScrollbar);
    stack_.push_back(false);
  }
}

// Closes the innermost region with the call that matches how it was opened. A surplus endArea or
// endScrollView finds the stack empty and does nothing, so it cannot close the host window.
void ImGuiGui::pop() {
  if (stack_.empty()) return;
  bool window = stack_.back();
  stack_.pop_back();
  if (window)
    ImGui::End();
  else
    ImGui::EndChild();
}

void ImGuiGui::endArea() { pop(); }

namespace {

// Text with a dark outline: labels over the pitch must read on grass and on kits alike.
void outlined(ImDrawList* dl, ImVec2 p, std::string_view text) {
  // Five dark copies shifted by one point go down first; the white text must come last to lie on
  // top of them.
  for (ImVec2 d : {ImVec2(-1, 0), ImVec2(1, 0), ImVec2(0, -1), ImVec2(0, 1), ImVec2(1, 1)})
    dl->AddText(ImVec2(p.x + d.x, p.y + d.y), IM_COL32(0, 0, 0, 200), text.data(), text.data() + text.size());
  dl->AddText(p, IM_COL32(255, 255, 255, 255), text.data(), text.data() + text.size());
}

}  // namespace

void ImGuiGui::label(std::string_view text) {
  ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (!stack_.empty() && stack_.back()) {
    // In an area the label is centred on it (names over heads overhang their narrow areas).
    at.x += (ImGui::GetContentRegionAvail().x - size.x) * 0.5f;
  }
  // The foreground list: an area smaller than its text must not clip the name over a head.
  outlined(ImGui::GetForegroundDrawList(), at, text);
  // Drawing straight into a draw list does not move the layout cursor, so an empty item of the
  // same size reserves the space.
  ImGui::Dummy(size);
}

void ImGuiGui::label(const Rect& r, std::string_view text) {
  // Centred over the rectangle, whatever its width.
  ImVec2 origin = ImGui::GetWindowPos();
  ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
  float x = origin.x + r.x * scale_ + (r.w * scale_ - size.x) * 0.5f;
  float y = origin.y + r.y * scale_ + (r.h * scale_ - size.y) * 0.5f;
  outlined(ImGui::GetForegroundDrawList(), ImVec2(x, y), text);
}

bool ImGuiGui::button(std::string_view text) {
  // The running number keeps two buttons with equal text apart, since ImGui would otherwise derive
  // the same id for both.
  ImGui::PushID(widgets_++);
  bool hit = ImGui::Button(std::string(text).c_str());
  ImGui::PopID();
  return hit;
}

bool ImGuiGui::button(const Rect& r, std::string_view text) {
  at(r);
  ImGui::PushID(widgets_++);
  bool hit = ImGui::Button(std::string(text).c_str(), ImVec2(r.w * scale_, r.h * scale_));
  ImGui::PopID();
  return hit;
}

// Copies the text into the shared buffer, lets ImGui edit it there and returns the result, so the
// caller holds the text between frames. Lengths count bytes, not characters: maxLength 20 gives a
// capacity of 21 with the terminator, 5000 is cut to the buffer's 1024, and a negative value
// leaves room for the terminator alone.
std::string ImGuiGui::textField(std::string_view id, const std::string& text, int maxLength) {
  size_t cap = std::clamp<size_t>(size_t(std::max(maxLength, 0)) + 1, 1, buffer_.size());
  size_t n = std::min(text.size(), cap - 1);
  std::memcpy(buffer_.data(), text.data(), n);
  buffer_[n] = 0;
  std::string label = "##" + std::string(id);
  ImGui::InputText(label.c_str(), buffer_.data(), cap);
  return std::string(buffer_.data());
}

void ImGuiGui::space(float pixels) { ImGui::Dummy(ImVec2(0, pixels * scale_)); }

// The caller's id must stay the same between frames, because ImGui keeps the scroll position under
// it.
void ImGuiGui::beginScrollView(std::string_view id, const Rect& r) {
  at(r);
  ImGui::BeginChild(std::string(id).c_str(), ImVec2(r.w * scale_, r.h * scale_), true);
  stack_.push_back(false);
}

void ImGuiGui::endScrollView() { pop(); }

void ImGuiGui::bar(const Rect& r, float fraction, core::Vec4 c) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 o = ImGui::GetWindowPos();
  // b is built from a, which is already in screen coordinates, so only the size is added here.
  ImVec2 a(o.x + r.x * scale_, o.y + r.y * scale_), b(a.x + r.w * scale_, a.y + r.h * scale_);
  dl->AddRectFilled(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1), IM_COL32(0, 0, 0, 150), 2.0f);
  float f = std::clamp(fraction, 0.0f, 1.0f);
  // The fill covers a share of the inner width: 200 pixels at scale 0.5 are 100 points, and a
  // fraction of 0.25 fills 25 of them. At zero just the dark frame is drawn.
  if (f > 0)
    dl->AddRectFilled(a, ImVec2(a.x + (b.x - a.x) * f, b.y),
                      ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)), 2.0f);
}

}  // namespace platform::render
