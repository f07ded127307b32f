// The backend answer handler: any status and body for any of the calls is handled (the
// follow-up calls it makes end as not gone through), and the log form never fails.
#include <string>

#include "fuzz/NetFuzzSupport.h"
#include "net/AWSResponseModel.h"
#include "net/AWSWrapper.h"
#include "net/CurrentTrellan.h"
#include "net/JsonLogMask.h"
#include "net/PlatformCallbacks.h"
#include "net/WebComms.h"

using namespace Orvane::Net;

namespace {

// The overlay's part, doing what the overlay does with the answers it is given.
class Callbacks final : public PlatformCallbacks {
public:
    void HandleLoginRequestResponse(bool, int, int) override {}
    void HandleGetProfileResponse(bool, int, int) override {}
    void HandleRequestRefreshTokenResponse(bool, int, int) override {}
    void EmailSentSuccessfully() override {}
    void EmailFailed() override {}
    void AdsLogIn() override {}
    void AdsLogOut() override {}
    void ProcessAdReturnData(const nlohmann::json& data) override { (void)data.dump(); }
    void SendBadgeEvent() override {}
    void ParseEventReturnData(const std::string& jsonData) override { (void)MaskJsonForLog(jsonData); }
};

void Reset() {
    WebComms::UnInit();
    AWSWrapper::onApiCallFinished.Clear();
    for (auto* hash : {&WebComms::authHash, &WebComms::profileHash, &WebComms::registerHash, &WebComms::eventHash,
                       &WebComms::gameDataHash, &WebComms::refreshHash, &WebComms::certificateHash})
        hash->clear();
    WebComms::adHashStringMap.clear();
    WebComms::accessToken.clear();
    WebComms::refreshToken.clear();
    WebComms::loggingIn = false;
    CurrentTrellan::ClearTrellan();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static Callbacks callbacks;
    engine::Engine& engine = fuzz::NetEngine();
    PlatformCallbacks::Install(&callbacks);
    Reset();
    WebComms::Init();

    // Byte 0: which call the answer is for, and whether it timed out; bytes 1-2: the status.
    const std::string hash = "fuzzhash00";
    std::string* slots[] = {&WebComms::authHash,       &WebComms::profileHash,  &WebComms::registerHash,
                            &WebComms::eventHash,      &WebComms::gameDataHash, &WebComms::refreshHash,
                            &WebComms::certificateHash};
    const unsigned slot = data[0] % 8;
    if (slot < 7)
        *slots[slot] = hash;
    else
        WebComms::adHashStringMap.push_back(hash);
    const bool timeout = (data[0] & 0x80) != 0;
    const int status = (data[1] << 8 | data[2]) % 1000;
    const std::string body(fuzz::Text(data + 3, size - 3));

    std::optional<ResponseHeaders> headers;
    if (!timeout) headers = ResponseHeaders{{"STATUS", "HTTP/1.1 " + std::to_string(status) + " Whatever"}};
    WebComms::OnAPICallFinishedCallback(AWSResponseModel(timeout, hash, headers, timeout ? "" : body, false));
    (void)MaskJsonForLog(body);
    // Follow-up calls run and end (no HTTP client: not through).
    for (int frame = 0; frame < 4; ++frame) engine.RunFrame(1.0 / 60.0);

    Reset();
    PlatformCallbacks::Install(nullptr);
    fuzz::ClearScene(engine);
    return 0;
}
