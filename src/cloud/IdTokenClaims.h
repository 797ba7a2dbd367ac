#pragma once

#include <QJsonObject>
#include <QString>

// The claims of a Firebase ID token: the JSON object in the middle part of the JWT, Base64url-encoded.
// Empty for anything that is not three dot-separated parts whose middle one decodes to a JSON object.
// The signature is not checked: the app reads its own token, from the sign-in answer, only to decide
// what to show; the Firestore and Storage rules check the signed token on every write.
QJsonObject idTokenClaims(const QString& idToken);

// True when the token's claims hold the custom claim "admin" set to the boolean true.
bool claimsNameAnAdministrator(const QJsonObject& claims);
