import {getFirestore} from "firebase-admin/firestore";

// Per-account allowances, counted in Firestore so every instance of a function sees the same count. Each kind
// of request has its own count per clock hour; the documents live in a collection no client may read or write.
const usage = "relayUsage";
const hourMs = 60 * 60 * 1000;

// Counts one request of `kind` for `uid` and tells whether it is within `perHour`.
export async function takeAllowance(uid: string, kind: string, perHour: number): Promise<boolean> {
    const db = getFirestore();
    const doc = db.collection(usage).doc(`${uid}_${kind}`);
    const hour = Math.floor(Date.now() / hourMs);
    return db.runTransaction(async (transaction) => {
        const snapshot = await transaction.get(doc);
        const used = snapshot.exists && snapshot.get("hour") === hour ? Number(snapshot.get("count")) : 0;
        if (used >= perHour) return false;
        transaction.set(doc, {hour, count: used + 1});
        return true;
    });
}
