// The shared library's traced exports, with a listener on the first log pipe. The library
// is loaded afresh here, so its instance counter starts at 1 and the first instance of
// the load prints number 2.
// Linux: the debugger-output sink and the log pipe as a Unix socket (the Windows build
// checks the same lines through the real calls in tests/windows).
#if !defined(_WIN32)
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "bvdsp.h"
#include "trace_fixture.h"

namespace bvdsp {
namespace {

struct LoadedLibrary {
  void *handle = dlopen(BVDSP_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ~LoadedLibrary() {
    if (handle) dlclose(handle);
  }
  template <typename F>
  F *Get(const char *name) {
    return reinterpret_cast<F *>(dlsym(handle, name));
  }
};

TEST(ExportsTrace, FirstInstanceOfALoadIsNumberTwoAndItsLinesReachThePipe) {
  test::UsePrivateSocketDirectory();
  LoadedLibrary library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto *initialize = library.Get<decltype(BVDSPAPI_Initialize)>("BVDSPAPI_Initialize");
  auto *setInputGain = library.Get<decltype(BVDSPAPI_SetInputGain)>("BVDSPAPI_SetInputGain");
  auto *freeInstance = library.Get<decltype(BVDSPAPI_Free)>("BVDSPAPI_Free");
  ASSERT_TRUE(initialize && setInputGain && freeInstance);

  for (uint32_t number : {2u, 3u}) {
    test::SocketListener listener(0);
    DspInstance *instance = initialize(1, "Plat", nullptr, 0, 0, BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT);
    ASSERT_NE(instance, nullptr);
    setInputGain(instance, 0.25f);
    freeInstance(instance);
    const std::u16string h = test::Header("Nombrix", number);
    const std::vector<std::u16string> expected = {
        h + u"{ BVDSPAPI_Initialize()\n",
        h + u"  Hardware = 1, PlatformName = Plat, CommandLine = (null), HostType = 3.\n",
        h + u"} BVDSPAPI_Initialize()\n",
        h + u"{ BVDSPAPI_SetInputGain()\n",
        h + u"  Gain = 0.250000.\n",
        h + u"} BVDSPAPI_SetInputGain()\n",
        h + u"{ BVDSPAPI_Free()\n",
        h + u"} BVDSPAPI_Free()\n",
    };
    EXPECT_EQ(listener.Lines(), expected) << "instance " << number;
  }
}

TEST(ExportsTrace, OtherHostTypesNeverTouchThePipe) {
  test::UsePrivateSocketDirectory();
  LoadedLibrary library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  auto *initialize = library.Get<decltype(BVDSPAPI_Initialize)>("BVDSPAPI_Initialize");
  auto *freeInstance = library.Get<decltype(BVDSPAPI_Free)>("BVDSPAPI_Free");
  test::SocketListener listener(0, test::SocketListener::Mode::NeverAccept);
  for (int32_t hostType : {0, 1, 2, 4, -3}) {
    DspInstance *instance = initialize(0, nullptr, nullptr, 0, 0, hostType);
    ASSERT_NE(instance, nullptr);
    freeInstance(instance);
  }
  EXPECT_FALSE(listener.HasPendingClient());
  // The probe itself: a host of type 3 does connect.
  DspInstance *instance = initialize(0, nullptr, nullptr, 0, 0, BVDSP_HOST_TYPE_AUDIO_PROCESSING_OBJECT);
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(listener.HasPendingClient());
  freeInstance(instance);
}

}  // namespace
}  // namespace bvdsp

#endif  // !_WIN32
