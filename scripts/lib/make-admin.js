// Sets (or with --revoke removes) the custom claim "admin: true" on the account with the given e-mail
// address, keeping any other claims the account has. Run by scripts/make-admin, which names the
// firebase-admin installation. The Admin SDK finds its way itself: the project's service account from
// GOOGLE_APPLICATION_CREDENTIALS, or the Auth emulator from FIREBASE_AUTH_EMULATOR_HOST.
"use strict";

const { initializeApp, applicationDefault } = require("firebase-admin/app");
const { getAuth } = require("firebase-admin/auth");

async function main() {
    const args = process.argv.slice(2);
    const revoke = args[0] === "--revoke";
    const email = revoke ? args[1] : args[0];
    if (!email || args.length !== (revoke ? 2 : 1)) {
        console.error("usage: make-admin [--revoke] EMAIL");
        process.exit(2);
    }
    const project = process.env.TAVRIN_FIREBASE_PROJECT || undefined;
    const emulated = Boolean(process.env.FIREBASE_AUTH_EMULATOR_HOST);
    // The emulator checks no credential; the real project needs the service account's.
    initializeApp(emulated ? { projectId: project } : { credential: applicationDefault(), projectId: project });

    const auth = getAuth();
    const user = await auth.getUserByEmail(email);
    const claims = { ...(user.customClaims || {}) };
    if (revoke) delete claims.admin;
    else claims.admin = true;
    await auth.setCustomUserClaims(user.uid, claims);
    const what = revoke ? "is no longer an administrator" : "is an administrator";
    console.log(`${email} (uid ${user.uid}) ${what}; the change counts from the account's next sign-in.`);
}

main().catch((error) => {
    console.error(`make-admin: ${error.code ? error.code + ": " : ""}${error.message}`);
    process.exit(1);
});
