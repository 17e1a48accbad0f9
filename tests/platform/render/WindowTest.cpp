// Drawing through a real OpenGL context (Mesa's offscreen SDL driver in CI), checked by what a
// person would see in the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TempFolder.h"
#include "app/GameEngine.h"
#include "app/GameWindow.h"
#include "game/menus/ScreenFadeControl.h"
#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Art.h"
#include "platform/render/Atlas.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Gui.h"

using platform::core::Engine;
using platform::core::Scene;
using platform::core::Vec3;
using platform::core::Vec4;

namespace {

// Plays scenes of the game in a real window and judges them by the pixels read back, the draw-call
// count and the input the engine received. One window is shared by the whole fixture, while each
// test gets its own data folder and engine, which SetUp attaches before any frame. A test loads a
// scene, lets run() draw some frames and measures the last one as a Picture, by counting pixels
// that fit a colour rule. Since the window outlives each test, a test that resizes it puts the
// size back. The final test needs no window and checks only a stored setting.
struct Picture {
  // Four bytes per pixel with red, green and blue first, rows packed without padding and the top
  // row first; at() relies on this layout and does no bounds check.
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  // (x, y) from the top-left corner.
  const std::uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
  // Counts over the half-open box [x0, x1) by [y0, y1), cut to the picture, so a projected box may
  // hang over the edge. A box that lies fully outside or is inverted counts 0.
  template <class F>
  int count(int x0, int y0, int x1, int y1, F f) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += f(at(x, y)) ? 1 : 0;
    return n;
  }
};

// Green must lead red by a quarter and blue by two fifths: (80, 120, 60) passes, while (100, 120,
// 60) fails because 120 is below 125.
bool grass(const std::uint8_t* p) { return p[1] > 90 && p[1] > p[0] * 1.25f && p[1] > p[2] * 1.4f; }
bool white(const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// A pixel of a lit surface of this colour: the same hue and saturation, any brightness.
bool shadeOf(const std::uint8_t* p, Vec3 colour) {
  Vec3 c(p[0], p[1], p[2]);
  // Near-black pixels carry no reliable hue, and pure black has no length to normalise by.
  if (c.r + c.g + c.b < 90) return false;
  // Normalising cancels brightness: (200, 20, 20) and (100, 10, 10) point the same way. A cosine
  // of 0.995 allows about 5.7 degrees between the two colours.
  return glm::dot(glm::normalize(c), glm::normalize(colour)) > 0.995f;
}

class Records : public platform::core::Behaviour {
 public:
  std::vector<bool> pauses;
  void onApplicationPause(bool p) override { pauses.push_back(p); }
  void onGui(platform::ui::Gui& gui) override {
    // Half of a 200-pixel bar starting at x = 100 fills up to x = 200; the overlay test samples
    // just inside each half, clear of the edges.
    gui.bar({100, 100, 200, 20}, 0.5f, Vec4(1, 0, 1, 1));
    gui.label({100, 140, 200, 30}, "Nguyễn Văn Quyết");
  }
};

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Mesa's offscreen driver gives a real GL context without a display server.
    if (!std::getenv("ELEVEN_TEST_ON_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The last argument 0 keeps an audio driver already chosen in the environment. Both variables
    // must be set before the window is made, because SDL reads them when it starts.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app::Options o;
    o.width = 960;
    o.height = 540;
    o.fixedDt = true;
    o.vsync = false;
    try {
      window_ = new app::GameWindow(o);
    } catch (const std::exception& e) {
      // window_ stays null when the constructor throws, so SetUp skips each test with this text
      // instead of failing it.
      why_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL context could be created: " << why_;
    window().attach(engine);
  }
  app::GameWindow& window() { return *window_; }
  Picture run(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The picture must be requested before the frame that is to be read, so only the last one is
      // kept.
      if (i == frames - 1) window().keepNextFrame();
      window().frame(engine);
    }
    Picture p;
    EXPECT_TRUE(window().readPixels(p.px, p.w, p.h));
    return p;
  }

  // A fresh data folder per test: never the person's own saves, nor what an earlier run stored.
  testutil::TempFolder data_;
  app::Options testOptions() const {
    app::Options o;
    o.dataDir = data_.path().string();
    return o;
  }
  // Declaration order matters here: the folder exists before the options name it and the options
  // before the game uses them. Destruction runs in reverse, so the game is gone before its folder.
  app::Options options_ = testOptions();
  app::GameEngine game_{options_};
  Engine& engine = game_.engine();
  static app::GameWindow* window_;
  static std::string why_;
};
app::GameWindow* Window::window_ = nullptr;
std::string Window::why_;

TEST_F(Window, TheMatchReadsOnScreen) {
  ASSERT_TRUE(engine.loadSceneNow("Football_match"));
  Picture pic = run(30);
  ASSERT_EQ(pic.w, 960);
  ASSERT_EQ(pic.h, 540);
  std::string shot = ::testing::TempDir() + "render_match.png";
  EXPECT_TRUE(window().screenshot(shot));
  // Opening at the end makes tellg() the file size; a file that failed to open gives -1 and fails
  // the check too.
  EXPECT_GT(std::ifstream(shot, std::ios::binary | std::ios::ate).tellg(), 10000);

  // A bright pitch fills most of the view.
  int green = pic.count(0, 0, pic.w, pic.h, grass);
  EXPECT_GT(green, pic.w * pic.h / 2) << "grass share " << double(green) / (pic.w * pic.h);
  // Both kits stand out from the grass in the playing area (between the score and the HUD).
  int y0 = pic.h * 18 / 100, y1 = pic.h * 72 / 100, x0 = pic.w / 8, x1 = pic.w * 7 / 8;
  const auto& view = window().renderer().view();
  using platform::render::kitForTexture;
  // When the view names no kit, the colours come from a default texture for that side.
  Vec3 home = kitForTexture(view.localKit.empty() ? "Textures/player_Red_texture" : view.localKit).shirt;
  Vec3 away = kitForTexture(view.visitKit.empty() ? "Textures/player_Vang_texture" : view.visitKit).shirt;
  // Checked before the counts below, since with matching shirts one team alone could satisfy both.
  EXPECT_LT(glm::dot(glm::normalize(home), glm::normalize(away)), 0.99f) << "the kits look alike";
  EXPECT_GT(pic.count(x0, y0, x1, y1, [&](const std::uint8_t* p) { return shadeOf(p, home); }), 40);
  EXPECT_GT(pic.count(x0, y0, x1, y1, [&](const std::uint8_t* p) { return shadeOf(p, away); }), 40);
  // The ball shows where the camera puts it.
  ASSERT_TRUE(view.ball && view.camera);
  Vec3 s = view.camera->worldToScreenPoint(view.ball->transform().position(), engine.screen());
  // Screen points count y from the bottom and picture rows count from the top: y = 200 in a
  // picture 540 high is row 340.
  int bx = int(s.x), by = pic.h - int(s.y);
  EXPECT_GT(pic.count(bx - 6, by - 6, bx + 7, by + 7, white), 2) << "ball at " << bx << "," << by;
  // The score reads 0 - 0 and its letters are drawn over their panel.
  const platform::ui::Text* score = nullptr;
  const platform::ui::RectPlacement* rect = nullptr;
  for (const auto& item : view.ui)
    if (item.text && item.text->text == "0 - 0") score = item.text, rect = item.rect;
  // Also guards rect, which is set together with score and is dereferenced next.
  ASSERT_TRUE(score);
  auto r = rect->screenRect(engine.screen());
  // The upper edge of the rectangle, r.y + r.h, becomes the first row: with r.y = 480 and r.h = 40
  // in 540 rows, the box spans rows 20 to 60.
  int top = pic.h - int(r.y + r.h), bottom = pic.h - int(r.y);
  int lit = pic.count(int(r.x), top, int(r.x + r.w), bottom, white);
  int area = int(r.w * r.h);
  EXPECT_GT(lit, 60);
  // The lower limit shows that letters are there; this upper one rules out a box that is simply
  // filled with white.
  EXPECT_LT(lit, area / 2);
  // The batching holds: a whole match in a handful of draw calls.
  EXPECT_LE(window().renderer().stats().drawCalls, 10);
}

// The win overlay darkens the match and rains confetti in the winners' kit over it.
TEST_F(Window, TheWinOverlayRainsConfettiInTheWinnersColours) {
  ASSERT_TRUE(engine.loadSceneNow("Football_match"));
  run(3);
  // Adds the overlay to the running match rather than loading another scene, so the pitch and
  // players are still drawn beneath it.
  ASSERT_TRUE(engine.scene()->instantiate("UILoadScene"));
  Picture pic = run(60);
  EXPECT_TRUE(window().screenshot(::testing::TempDir() + "render_win_overlay.png"));
  const auto& view = window().renderer().view();
  Vec3 shirt = platform::render::kitForTexture(view.localKit).shirt;
  Vec3 shorts = platform::render::kitForTexture(view.localKit).shorts;
  // Under the overlay the match is dimmed to less than half its brightness: a bright pixel
  // of a kit colour there is paper, not a player.
  auto paper = [](Vec3 kit) {
    // The kit's strongest channel on the 0 to 255 scale. For a kit of (0.8, 0.1, 0.1) it is 204,
    // so paper needs a channel above 153, while a player dimmed to under half stays below 102.
    float bright = 255.0f * std::max({kit.r, kit.g, kit.b});
    return [kit, bright](const std::uint8_t* p) {
      return shadeOf(p, kit) && std::max({p[0], p[1], p[2]}) > 0.75f * bright;
    };
  };
  int upper = pic.h / 2;
  EXPECT_GT(pic.count(0, 0, pic.w, upper, paper(shirt)), 150);
  // Shorts with nearly the shirt's hue would match the same paper as the shirt, so a separate
  // count would prove nothing.
  if (glm::dot(glm::normalize(shirt), glm::normalize(shorts)) < 0.99f) {
    EXPECT_GT(pic.count(0, 0, pic.w, upper, paper(shorts)), 40);
  }
  EXPECT_LE(window().renderer().stats().drawCalls, 11);
}

TEST_F(Window, GoalFrameAndNetShowBehindTheGoalLine) {
  ASSERT_TRUE(engine.loadSceneNow("Football_match"));
  run(5);
  // Hold the camera still in front of the goal at +z: the camera object's behaviours stop.
  Scene& scene = *engine.scene();
  platform::core::GameObject* cam = scene.findWithTag("MainCamera");
  ASSERT_TRUE(cam);
  // Left enabled, a behaviour could move the camera again during the two frames drawn below.
  for (auto* b : cam->getComponents<platform::core::Behaviour>()) b->enabled = false;
  cam->transform().setPosition(Vec3(4, 2.5f, 44));
  cam->transform().lookAt(Vec3(0, 1.2f, 55));
  Picture pic = run(2);
  EXPECT_TRUE(window().screenshot(::testing::TempDir() + "render_goal.png"));
  const auto* camera = cam->getComponent<platform::core::Camera>();
  // The limits start inverted so that the first projected corner replaces them all.
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  // The four corners of the goal mouth, 7.32 wide and 2.44 high, are projected to find the box it
  // covers on screen.
  for (float x : {-3.66f, 3.66f})
    for (float y : {0.0f, 2.44f}) {
      Vec3 p = camera->worldToScreenPoint(Vec3(x, y, 55), engine.screen());
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  ASSERT_GT(x1 - x0, 100) << "the goal should fill a good part of the view";
  // Red and blue must be high together; grass may be bright too, but mainly in green.
  auto light = [](const std::uint8_t* p) { return p[0] > 150 && p[2] > 150; };
  int area = int((x1 - x0) * (y1 - y0));
  int lit = pic.count(int(x0), pic.h - int(y1), int(x1), pic.h - int(y0), light);
  // For a box of 100000 pixels, the two limits accept more than 4000 and fewer than 75000 light
  // ones.
  EXPECT_GT(lit, area / 25) << "posts, bar and net lines";
  EXPECT_LT(lit, area * 3 / 4) << "the net is a mesh, not a sheet";
}

// With a fixed frame time and seed the same input gives the same picture, frame for frame.
TEST_F(Window, FixedStepRunsRepeatThePicture) {
  // Each run builds a new engine and attaches it in place of the fixture's, so no game object
  // carries over from the first run to the second.
  auto play = [&](std::vector<std::uint8_t>& out) {
    app::GameEngine game(testOptions());
    Engine& e = game.engine();
    window().attach(e);
    EXPECT_TRUE(e.loadSceneNow("Football_match"));
    for (int i = 0; i < 90; ++i) {
      // Events are queued by frame number, not by clock, so both runs get them before the same
      // frame. Space is held through frames 3 to 5 and again through 40 to 42.
      if (i == 3 || i == 40) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.state = SDL_PRESSED;
        k.key.keysym.scancode = SDL_SCANCODE_SPACE;  // pass: the kick-off, then a pass in play
        SDL_PushEvent(&k);
      }
      if (i == 6 || i == 43) {
        SDL_Event k{};
        k.type = SDL_KEYUP;
        k.key.state = SDL_RELEASED;
        k.key.keysym.scancode = SDL_SCANCODE_SPACE;
        SDL_PushEvent(&k);
      }
      if (i == 89) window().keepNextFrame();
      window().frame(e);
    }
    int w, h;
    EXPECT_TRUE(window().readPixels(out, w, h));
  };
  std::vector<std::uint8_t> a, b;
  play(a);
  play(b);
  // Must stop the test on a mismatch, since the loop below indexes b by the size of a.
  ASSERT_EQ(a.size(), b.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0u);
}

TEST_F(Window, OverlayDrawsBarsAndLabelsAndTheScreenFollowsTheWindow) {
  Records* rec = nullptr;
  // The builder runs when the scene is loaded, and that is when rec gets its value.
  engine.registerScene("overlay", [&](Scene& s) { rec = &s.createObject("r").addComponent<Records>(); });
  ASSERT_TRUE(engine.loadSceneNow("overlay"));
  Picture pic = run(3);  // a new immediate-mode window shows from its second frame
  EXPECT_EQ(engine.screen().width, pic.w);
  EXPECT_EQ(engine.screen().height, pic.h);
  auto magenta = [](const std::uint8_t* p) { return p[0] > 220 && p[1] < 40 && p[2] > 220; };
  // The sampled box holds 96 by 16 = 1536 pixels; asking for more than 1260 leaves some room for
  // the bar's edges.
  EXPECT_GT(pic.count(102, 102, 198, 118, magenta), 90 * 14);  // the filled half
  EXPECT_EQ(pic.count(204, 102, 298, 118, magenta), 0);        // the empty half
  EXPECT_GT(pic.count(100, 140, 300, 170, white), 40);         // the label's letters

  // Focus loss is the application pause; the game hears each change once.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window().window());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The loss is queued twice on purpose: the expected list holds a single true, so a repeated
  // state must not be reported again.
  SDL_PushEvent(&e);
  SDL_PushEvent(&e);
  window().frame(engine);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  window().frame(engine);
  EXPECT_EQ(rec->pauses, (std::vector<bool>{true, false}));
}

class Careless : public platform::core::Behaviour {
 public:
  std::string typed;
  bool clicked = false;
  void onGui(platform::ui::Gui& gui) override {
    // Opens and never closes, as a faulty screen might: the frame must still end cleanly.
    gui.beginArea({20, 20, 300, 200});
    gui.beginScrollView("list", {0, 0, 280, 150});
    gui.label("Đội tuyển Việt Nam");
    // Keeps a click from any frame, so the test can look once after the last one.
    clicked = clicked || gui.button("Play");
    // Ten letters go into a field limited to four, so the result must be cut to "abcd".
    typed = gui.textField("room", "abcdefghij", 4);
    gui.space(4);
  }
};

TEST_F(Window, ImmediateModeCallsAreSafeWhenUnbalancedOrLong) {
  Careless* c = nullptr;
  engine.registerScene("careless", [&](Scene& s) { c = &s.createObject("c").addComponent<Careless>(); });
  ASSERT_TRUE(engine.loadSceneNow("careless"));
  run(3);
  // No pointer event was queued, so the button must not report a click. Getting here at all shows
  // that three unbalanced frames were completed.
  EXPECT_FALSE(c->clicked);
  EXPECT_EQ(c->typed, "abcd");  // never longer than the field allows
}

TEST_F(Window, ResizingKeepsTheScreenAndThePictureInStep) {
  engine.registerScene("empty", [](Scene&) {});
  ASSERT_TRUE(engine.loadSceneNow("empty"));
  SDL_SetWindowSize(window().window(), 800, 450);
  Picture pic = run(2);
  EXPECT_EQ(engine.screen().width, 800);
  EXPECT_EQ(engine.screen().height, 450);
  EXPECT_EQ(pic.w, 800);
  // Later tests expect a 960 by 540 picture from this same window. The extra frame lets the
  // engine's screen take up the restored size.
  SDL_SetWindowSize(window().window(), 960, 540);
  run(1);
  EXPECT_EQ(engine.screen().width, 960);
}

TEST_F(Window, ScreenFadeTintsTheWorldUnderTheInterface) {
  engine.registerScene("fade", [](Scene& s) {
    auto& c = s.createObject("Main Camera");
    c.setTag("MainCamera");
    c.addComponent<platform::core::Camera>().clearColor = Vec4(0, 0, 0, 1);
    auto& fade = s.material("Fade");
    fade.color = Vec4(1, 0, 0, 0.5f);
    // The control holds the address of the scene's material, so the later change of alpha through
    // the scene reaches it without new wiring.
    c.addComponent<menus::ScreenFadeControl>().fadeMaterial = &fade;
    auto& label = s.createObject("Label");
    auto& r = label.addComponent<platform::ui::RectPlacement>();
    r.size = {300, 80};
    label.addComponent<platform::ui::Text>().text = "PAUSE";
    label.getComponent<platform::ui::Text>()->fontSize = 60;
  });
  ASSERT_TRUE(engine.loadSceneNow("fade"));
  Picture pic = run(2);
  const std::uint8_t* corner = pic.at(10, 10);
  // Red at alpha 0.5 over black gives 0.5 * 255, about 128. The corner lies outside the label, so
  // only the fade colours it.
  EXPECT_NEAR(corner[0], 128, 6);
  EXPECT_LT(corner[1], 10);
  // White text under the fade would drop to about (255, 128, 128) and fail white(), so this count
  // shows the label is drawn above the tint.
  EXPECT_GT(pic.count(pic.w / 2 - 150, pic.h / 2 - 40, pic.w / 2 + 150, pic.h / 2 + 40, white), 100);
  engine.scene()->material("Fade").color.a = 0;  // a clear fade draws nothing
  Picture clear = run(1);
  EXPECT_LT(clear.at(10, 10)[0], 10);
}

TEST_F(Window, F11TogglesFullscreen) {
  engine.registerScene("empty", [](Scene&) {});
  ASSERT_TRUE(engine.loadSceneNow("empty"));
  // One full press per call: down and up are queued together and handled within a single frame.
  auto f11 = [&] {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = SDL_GetWindowID(window().window());
    k.key.state = SDL_PRESSED;
    k.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&k);
    k.type = SDL_KEYUP;
    k.key.state = SDL_RELEASED;
    SDL_PushEvent(&k);
    window().frame(engine);
  };
  auto full = [&] { return (SDL_GetWindowFlags(window().window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  // The checks below assume a windowed start; from fullscreen, each toggle would read the wrong
  // way round.
  ASSERT_FALSE(full());
  f11();
  EXPECT_TRUE(full());
  f11();
  EXPECT_FALSE(full());
  SDL_SetWindowSize(window().window(), 960, 540);
  window().frame(engine);
}

TEST_F(Window, ScreensWithoutAMatchDrawNoPitch) {
  engine.registerScene("menu", [](Scene& s) {
    auto& c = s.createObject("Main Camera");
    c.setTag("MainCamera");
    c.addComponent<platform::core::Camera>().clearColor = Vec4(0.1f, 0.1f, 0.3f, 1);
    c.transform().setPosition(Vec3(0, 1, -10));
  });
  ASSERT_TRUE(engine.loadSceneNow("menu"));
  Picture pic = run(2);
  EXPECT_EQ(pic.w, 960);
  EXPECT_EQ(pic.count(0, 0, pic.w, pic.h, grass), 0);
  // The background comes from clearing alone, which the renderer does not count as a draw call.
  EXPECT_EQ(window().renderer().stats().drawCalls, 0);
  window().emptyFrame();
}

TEST_F(Window, FingersAndKeysReachTheGamesInput) {
  platform::input::Input own;
  auto* input = engine.service<platform::input::Input>();
  if (!input) {
    engine.services().set<platform::input::Input>(&own);
    input = &own;
  }
  engine.registerScene("empty", [](Scene&) {});
  ASSERT_TRUE(engine.loadSceneNow("empty"));
  window().frame(engine);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = 3;
  f.tfinger.fingerId = 11;
  f.tfinger.x = 0.25f;  // SDL: normalised, from the top-left
  f.tfinger.y = 0.75f;
  SDL_PushEvent(&f);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = SDL_GetWindowID(window().window());
  k.key.state = SDL_PRESSED;
  k.key.keysym.scancode = SDL_SCANCODE_SPACE;
  SDL_PushEvent(&k);
  window().frame(engine);
  // Stops the test before touches()[0] is read from an empty list.
  ASSERT_EQ(input->touchCount(), 1);
  const auto& t = input->touches()[0];
  EXPECT_EQ(t.phase, platform::input::TouchPhase::Began);
  EXPECT_FLOAT_EQ(t.position.x, 0.25f * float(engine.screen().width));
  // SDL's 0.75 from the top is 0.25 from the bottom: 135 pixels at a height of 540.
  EXPECT_FLOAT_EQ(t.position.y, 0.25f * float(engine.screen().height));  // pixels from the bottom
  EXPECT_TRUE(input->getKeyDown(platform::input::Key::Space));
  // The same event is reused, so the lift carries the finger id of the press.
  f.type = SDL_FINGERUP;
  SDL_PushEvent(&f);
  k.type = SDL_KEYUP;
  k.key.state = SDL_RELEASED;
  SDL_PushEvent(&k);
  window().frame(engine);
  window().frame(engine);
  EXPECT_FALSE(input->getKey(platform::input::Key::Space));
  EXPECT_EQ(input->touchCount(), 0);
}

// The renderer's shaders also build for GLES 3.0 (phones), in a context of that kind.
TEST_F(Window, ShadersAlsoBuildForGles) {
  // Remembered because creating a context makes it current; the fixture's window needs its own
  // back on both ways out.
  SDL_Window* prevWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext prevContext = SDL_GL_GetCurrentContext();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* w = SDL_CreateWindow("es", 0, 0, 320, 180, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  // Attributes are global to SDL and apply to the next context created, so they return to core 3.3
  // at once, before the skip below can leave the test.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  if (!c) {
    if (w) SDL_DestroyWindow(w);
    SDL_GL_MakeCurrent(prevWindow, prevContext);
    GTEST_SKIP() << "no GLES 3.0 context here: " << SDL_GetError();
  }
  SDL_GL_MakeCurrent(w, c);
  EXPECT_TRUE(platform::render::contextIsEs());
  {
    ASSERT_TRUE(engine.loadSceneNow(app::kShowcaseScene));
    // Steps the engine directly, so the fixture's window draws nothing while the GLES context is
    // current.
    engine.step(1.0f / 60);
    // Lives in the inner block so that its destructor runs while its own context still exists and
    // is current.
    platform::render::Renderer es(platform::render::findUiFont(true));  // throws if a shader fails
    platform::core::Screen screen{320, 180, 96};
    es.draw(engine.scene(), screen);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GE(es.stats().drawCalls, 5);
  }
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_GL_MakeCurrent(prevWindow, prevContext);
}

}  // namespace

// A negative argument asks for the volume without giving one: 0.8 while nothing is stored,
// otherwise the stored value. The first game is destroyed before the second opens the same folder,
// so the final 0.3 can only come from what was saved there.
TEST(GameSettings, AGivenVolumeIsKeptForLaterRuns) {
  app::Options o;
  o.dataDir = ::testing::TempDir() + "eleven-volume-data";
  // The folder name is fixed, so a value left by an earlier run would otherwise replace the
  // expected default.
  std::filesystem::remove_all(o.dataDir);
  {
    app::GameEngine game(o);
    EXPECT_FLOAT_EQ(game.volume(-1.0f), 0.8f);  // nothing stored yet
    EXPECT_FLOAT_EQ(game.volume(0.3f), 0.3f);
  }
  app::GameEngine later(o);
  EXPECT_FLOAT_EQ(later.volume(-1.0f), 0.3f);
}
