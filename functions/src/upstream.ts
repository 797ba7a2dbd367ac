import {logger} from "firebase-functions";
import type {Response} from "express";

// Sends the request to the upstream service and hands its answer back as it came: status, content type and body.
// Redirects are not followed: a credentialed request goes to the configured address and nowhere else.
export async function relay(url: string, init: RequestInit, response: Response, onFailure: () => void) {
    let answer: globalThis.Response;
    try {
        answer = await fetch(url, {...init, method: "POST", redirect: "manual"});
    } catch (error) {
        // The address holds the Telegram bot token: only the error's kind is logged.
        logger.error("Upstream unreachable", {kind: error instanceof Error ? error.name : typeof error});
        return onFailure();
    }
    const body = Buffer.from(await answer.arrayBuffer());
    response.status(answer.status);
    const type = answer.headers.get("content-type");
    // setHeader, not set: Express would add a charset the service did not name.
    if (type) response.setHeader("Content-Type", type);
    response.send(body);
}
