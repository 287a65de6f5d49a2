// Connection state and configuration transfer of the main dialog.
#include "app/main_dialog_model.h"

#include "platform/mci_sound.h"
#include "platform/profile_settings.h"

namespace app {

namespace {
// The beep defaults to the sound's full volume, which is also the upper limit that ReadBeepVolume
// allows.
constexpr int kDefaultBeepVolume = platform::kMciMaxVolume;
}  // namespace

MainDialogModel::MainDialogModel(ThrottlePagePort& throttle, PedalPagePort& brake,
                                 PedalPagePort& clutch, DeviceLinkPort& link, MainDialogView& view)
    : throttle_(throttle), brake_(brake), clutch_(clutch), link_(link), view_(view) {
  // Spanish texts are loaded at once, so the unsaved-changes question and the not-sent message are
  // never empty, even before the window picks a language.
  SetLanguage(pages::PageLanguage::kSpanish);
}

double LivePercent(std::int32_t value) {
  // Only the low 16 bits count. For example, 32768 gives 32768 * 100 / 65535 ≈ 50.0, and -1 masks
  // to 0xFFFF and gives 100.0.
  return static_cast<double>(static_cast<std::uint32_t>(value) & 0xFFFFu) * 100.0 / kLiveFullScale;
}

int ReadBeepVolume(const std::string& settingsFile) {
  // A missing [BEEP] volume entry gives the default, and the result is kept within 0 and the
  // sound's maximum.
  return platform::ReadProfileIntWithin("BEEP", "volume", kDefaultBeepVolume, 0,
                                        platform::kMciMaxVolume, settingsFile);
}

void MainDialogModel::SetLanguage(pages::PageLanguage language) {
  const MainDialogTexts& texts = MainDialogTextsFor(language);
  unsavedQuestion_ = texts.unsavedQuestion;
  notSentMessage_ = texts.notSent;
}

void MainDialogModel::OnPollTimer() {
  devlink::LivePedalValues values{};
  // A valid report feeds each page its own live value as a percent. A failed read feeds the pages
  // only on the first tick after a connected state, so the zeros are sent once.
  if (link_.GetLivePedalValues(values) == 0) {
    throttle_.OnPedalInput(LivePercent(values[kThrottleValue]));
    brake_.OnPedalInput(LivePercent(values[kBrakeValue]));
    clutch_.OnPedalInput(LivePercent(values[kClutchValue]));
  } else if (connected_) {
    // Unplugged: the pages show zero once, then nothing until a new report.
    throttle_.OnPedalInput(0.0);
    brake_.OnPedalInput(0.0);
    clutch_.OnPedalInput(0.0);
    SetConnected(false);
  }
  // Every tick without a connection tries a device load, and only a successful load marks the link
  // connected. The load runs first, so the pages are filled before the view shows connected. A
  // reconnect therefore also brings the live apply's monitor pop-up and beep.
  if (!connected_ && LoadConfigFromDevice()) SetConnected(true);
}

void MainDialogModel::SetConnected(bool connected) {
  connected_ = connected;
  view_.ShowConnected(connected);
}

void MainDialogModel::OnSendConfig() {
  const auto record = BuildPedalConfigRecord(throttle_.Settings(), brake_.Settings(),
                                             clutch_.Settings(), presence_, RecordUse::kSend);
  // An empty record is not sent and counts as refused. The three true flags ask the link to check
  // the brake and the clutch and to store the values.
  const bool sent = record && link_.SendPedalConfig(*record, true, true, true) == 0;
  if (sent) {
    brake_.Settings().dirty = false;
    clutch_.Settings().dirty = false;
    throttle_.Settings().dirty = false;
  }
  // The preset is saved whether or not the send succeeded.
  throttle_.SaveThrottlePreset(throttle_.CurrentPreset());
  if (!sent) view_.ShowNotSent(notSentMessage_);
}

void MainDialogModel::ApplyConfigLive() {
  const auto record = BuildPedalConfigRecord(throttle_.Settings(), brake_.Settings(),
                                             clutch_.Settings(), presence_, RecordUse::kLive);
  // A live send checks nothing and stores nothing, and its result is ignored. The pop-up and the
  // beep follow even when no record was built.
  if (record) link_.SendPedalConfig(*record, false, false, false);
  view_.ShowMonitorPopup(BrakeForce(), throttle_.CurrentPreset());
  view_.PlayBeep();
}

bool MainDialogModel::LoadConfigFromDevice() {
  devlink::PedalConfigRecord device{};
  // When no valid input report exists, the pages stay untouched and the caller sees false.
  if (!link_.CopyDeviceConfig(device)) return false;
  // Only the enable bit comes from the device; the load-cell mode is a throttle option.
  const auto pedal = [&device](std::uint8_t dz0, std::uint8_t dz1, const auto& curve,
                               std::uint8_t enabledFlag) {
    pages::BrakeClutchSettings settings{{}};
    settings.dz_0 = dz0;
    settings.dz_1 = dz1;
    // Each point of the device's curve is copied into the band in order.
    for (std::size_t i = 0; i < curve.size(); ++i) settings.band[i] = curve[i];
    // For example, if the device's flags contain kBrakeEnabledFlag, the brake page gets axis_cnf
    // 1; otherwise it gets 0.
    settings.axis_cnf = (device.flags & enabledFlag) != 0 ? 1 : 0;
    settings.axis_mode = 0;
    return settings;
  };
  brake_.LoadPedalSettings(
      pedal(device.brakeDz0, device.brakeDz1, device.brakeCurve, devlink::kBrakeEnabledFlag));
  clutch_.LoadPedalSettings(
      pedal(device.clutchDz0, device.clutchDz1, device.clutchCurve, devlink::kClutchEnabledFlag));
  // The throttle keeps the preset from the settings file; the live apply sends it.
  ApplyConfigLive();
  return true;
}

bool MainDialogModel::AnyPageDirty() {
  return throttle_.Settings().dirty || brake_.Settings().dirty || clutch_.Settings().dirty;
}

// The brake page's dz_1 is reported as the force. After a load, the brake page puts its stored
// maximum there.
int MainDialogModel::BrakeForce() { return brake_.Settings().dz_1; }

bool MainDialogModel::ConfirmLosingChanges() {
  // When nothing is dirty, the action goes ahead without a question. Otherwise only an explicit
  // Yes allows it, and No or any other answer stops it.
  if (!AnyPageDirty()) return true;
  return view_.AskUnsavedChanges(unsavedQuestion_) == pages::QuestionAnswer::kYes;
}

void MainDialogModel::OnGetConfig() {
  if (ConfirmLosingChanges()) LoadConfigFromDevice();
}

void MainDialogModel::OnCancel() {
  if (ConfirmLosingChanges()) view_.EndDialog();
}

}  // namespace app
