#pragma once
// The controller's vendor and product ids for the real-device end, from the driver's INF file in
// the setup folders of the data folder.
namespace tessel {

// Hands the driver face the ids of the first INF found; none leaves them as they were.
void UseInfHardwareIds();

}  // namespace tessel
