/*
 * Runs the close sequence through the host interface, and saves the settings before the question
 * so they are kept even when the user answers No.
 */
#include "app/close_flow.hpp"

namespace kestro::app {

CloseOutcome RunCloseFlow(CloseFlowHost& host) {
  host.SaveSettings();
  const bool scanning = host.ScanRunning();
  if (!host.Ask(scanning ? kAskAbortScan : kAskExit)) return CloseOutcome::Stayed;
  if (scanning) host.StopScan();
  host.DeleteMarker("VirusDetected");
  host.DeleteMarker("MulaiScan");
  host.EndProgram();
  return CloseOutcome::Ended;
}

CloseOutcome RunCloseRequest(CloseFlowHost& host, CloseRequest request, bool keepOpen) {
  // Only the close box may hide the window; Exit always reaches the question.
  if (request == CloseRequest::CloseBox && keepOpen && host.HideToNotificationArea())
    return CloseOutcome::Hidden;
  return RunCloseFlow(host);
}

}  // namespace kestro::app
