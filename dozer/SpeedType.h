#pragma once

// Unit of the dozer's top speed.
enum class SpeedType { MPH = 0, KPH = 1 };
