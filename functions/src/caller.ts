import {getAuth} from "firebase-admin/auth";
import type {Request} from "firebase-functions/v2/https";

// The uid of the Firebase account whose ID token comes as "Authorization: Bearer <token>", or null when there is
// no token or it is not valid: forged, expired, of another project, revoked, or of an account that is gone or
// disabled (the revocation check looks the account up).
export async function callerUid(request: Request): Promise<string | null> {
    const header = request.get("authorization") ?? "";
    const match = /^Bearer\s+(\S+)$/i.exec(header);
    if (!match) return null;
    try {
        const token = await getAuth().verifyIdToken(match[1], true);
        return token.uid;
    } catch {
        return null;
    }
}
