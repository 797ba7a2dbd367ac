import type {Request} from "firebase-functions/v2/https";
import type {Response} from "express";

import {callerUid} from "./caller";
import {takeAllowance} from "./quota";
import {relay} from "./upstream";

export interface TelegramRelayConfig {
    apiBase: string;
    botToken: string;
    chatId: string;
    perHour: number;
    bodyLimit: number;
}

// Refusals speak the Bot API's own answer shape.
function refuse(response: Response, code: number, description: string) {
    response.status(code).json({ok: false, error_code: code, description});
}

// The message text of a form-encoded sendMessage; every other field, a chat id included, is dropped.
function messageBody(request: Request, chatId: string): URLSearchParams | null {
    if (!request.is("application/x-www-form-urlencoded")) return null;
    const text = new URLSearchParams(request.rawBody.toString("utf8")).get("text");
    return text === null ? null : new URLSearchParams({chat_id: chatId, text});
}

// The file of a multipart sendDocument, sent on under its own name and type; every other field is dropped.
async function documentBody(request: Request, chatId: string): Promise<FormData | null> {
    const type = request.get("content-type") ?? "";
    if (!request.is("multipart/form-data")) return null;
    let form: FormData;
    try {
        form = await new globalThis.Response(request.rawBody, {headers: {"Content-Type": type}}).formData();
    } catch {
        return null;
    }
    const document = form.get("document");
    if (!(document instanceof File)) return null;
    const body = new FormData();
    body.append("chat_id", chatId);
    body.append("document", document, document.name);
    return body;
}

export async function relayTelegramSend(request: Request, response: Response, config: TelegramRelayConfig) {
    if (!config.botToken || !config.chatId) return refuse(response, 503, "Service Unavailable: the relay has no bot");
    if (request.method !== "POST") return refuse(response, 405, "Method Not Allowed: only POST is relayed");
    const uid = await callerUid(request);
    if (!uid) return refuse(response, 401, "Unauthorized: a valid Firebase ID token is required");
    if (request.rawBody.length > config.bodyLimit) return refuse(response, 413, "Request Entity Too Large");

    let body: URLSearchParams | FormData | null;
    if (request.path === "/sendMessage") body = messageBody(request, config.chatId);
    else if (request.path === "/sendDocument") body = await documentBody(request, config.chatId);
    else return refuse(response, 404, "Not Found: only sendMessage and sendDocument are relayed");
    if (!body) return refuse(response, 400, "Bad Request: the message text or the document is missing");
    if (!(await takeAllowance(uid, "telegram", config.perHour)))
        return refuse(response, 429, "Too Many Requests: the hourly allowance is used up");

    const token = encodeURIComponent(config.botToken).replace(/%3A/gi, ":");
    await relay(`${config.apiBase.replace(/\/+$/, "")}/bot${token}${request.path}`, {body}, response, () =>
        refuse(response, 502, "Bad Gateway: Telegram did not answer"),
    );
}
