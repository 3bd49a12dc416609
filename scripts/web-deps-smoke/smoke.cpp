// One call into each library the web build links, so a missing symbol, a wrong include
// layout or a library built for the wrong target fails here instead of in the game.
#include <CLI/CLI.hpp>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <Recast.h>
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
#include <glm/vec3.hpp>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <nlohmann/json.hpp>

// The game compiles stb_image_write itself too: stb is headers only in the prefix.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>

int main(int argc, char** argv) {
  CLI::App app{"web-deps smoke"};
  int steps = 60;
  app.add_option("--steps", steps);
  CLI11_PARSE(app, argc, argv);

  // A sphere dropped from 10 m for one second of 1/60 s steps: it must have fallen.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btSphereShape shape(0.5f);
  btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)));
  btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motion, &shape,
                                                            btVector3(1, 1, 1)));
  world.addRigidBody(&body);
  for (int i = 0; i < steps; ++i) world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
  const float y = body.getWorldTransform().getOrigin().getY();
  world.removeRigidBody(&body);

  // A 10 m square at 0.5 m cells is a 20 x 20 grid.
  const float bmin[3] = {0, 0, 0}, bmax[3] = {10, 1, 10};
  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, 0.5f, &gw, &gh);
  dtNavMesh* nav = dtAllocNavMesh();
  dtCrowd* crowd = dtAllocCrowd();
  const bool detour = nav != nullptr && crowd != nullptr;
  dtFreeCrowd(crowd);
  dtFreeNavMesh(nav);

  SDL_version sdl{};
  SDL_GetVersion(&sdl);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  const bool imgui = ImGui::GetCurrentContext() != nullptr;
  ImGui::DestroyContext();
  (void)&ImGui_ImplSDL2_ProcessEvent;
  (void)&ImGui_ImplOpenGL3_RenderDrawData;
  (void)&stbi_write_png_to_func;

  const glm::vec3 up(0, 1, 0);
  const nlohmann::json out = {{"fell", y < 9.0f}, {"grid", {gw, gh}}, {"detour", detour},
                              {"sdl", std::to_string(sdl.major) + "." + std::to_string(sdl.minor) +
                                          "." + std::to_string(sdl.patch)},
                              {"imgui", imgui}, {"up", up.y}};
  std::printf("%s\n", out.dump().c_str());
  const bool ok = y < 9.0f && gw == 20 && gh == 20 && detour && imgui && sdl.major == 2;
  return ok ? 0 : 1;
}
