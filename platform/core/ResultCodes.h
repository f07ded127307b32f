#pragma once
// The result codes of the service's answers. The leading digits name the call: 105xx sign-in,
// 106xx profile, 107xx registration, 108xx event, 109xx token refresh, 122xx certificate
// e-mail, 123xx ad.

namespace devplatform::codes {

inline constexpr int kLoginOk = 10500, kLoginMissing = 10501, kLoginDatabase = 10502, kLoginInvalidEmail = 10503,
                     kLoginInvalidPassword = 10504;
// Too many wrong passwords in a row: the account is locked for a short while and the answer
// says until when ("retryAfter", seconds). The password is not even checked while locked.
inline constexpr int kLoginLockedOut = 10505;

inline constexpr int kProfileOk = 10600, kProfileMissing = 10601, kProfileDatabase = 10602,
                     kProfileInvalidToken = 10603, kProfileNotFound = 10604;

inline constexpr int kRegisterOk = 10700, kRegisterMissing = 10701, kRegisterDatabase = 10702,
                     kRegisterInvalidToken = 10703, kRegisterGameNotFound = 10704, kRegisterAlready = 10705;

inline constexpr int kEventOk = 10800, kEventMissing = 10801, kEventInvalidArguments = 10802, kEventDatabase = 10803,
                     kEventInvalidToken = 10804, kEventNotRegistered = 10805, kEventNoSchemas = 10806,
                     kEventInvalidEvents = 10807;

inline constexpr int kRefreshOk = 10900, kRefreshMissing = 10901, kRefreshDatabase = 10902,
                     kRefreshInvalidAccessToken = 10903, kRefreshInvalidRefreshToken = 10904;

inline constexpr int kCertificateOk = 12200, kCertificateMissing = 12201, kCertificateDatabase = 12202,
                     kCertificateUnknownPlayer = 12203, kCertificateGameNotFound = 12204,
                     kCertificateNotWritten = 12205;

inline constexpr int kAdOk = 12300, kAdMissing = 12301, kAdDatabase = 12302, kAdGameNotFound = 12303,
                     kAdNotFound = 12304;

}  // namespace devplatform::codes
