import type {Request} from "firebase-functions/v2/https";
import type {Response} from "express";

import {callerUid} from "./caller";
import {takeAllowance} from "./quota";
import {relay} from "./upstream";

export interface ModelRelayConfig {
    apiBase: string;
    apiKey: string;
    // The models served; empty: any.
    models: string[];
    perHour: number;
    bodyLimit: number;
}

// The one method relayed; the model name is the caller's choice, as long as it is a plain name.
const modelPath = /^\/v1(?:beta)?\/models\/([A-Za-z0-9][A-Za-z0-9._-]*):generateContent$/;

// The model that a request path asks generateContent of, or null when the path asks anything else or a model
// outside `models` (when that names any).
export function relayedModel(path: string, models: string[]): string | null {
    const model = modelPath.exec(path)?.[1];
    if (!model || (models.length > 0 && !models.includes(model))) return null;
    return model;
}

// Refusals speak the Gemini API's own error envelope, so the app reads them as it reads the API's.
function refuse(response: Response, code: number, status: string, message: string) {
    response.status(code).json({error: {code, message, status}});
}

export async function relayModelRequest(request: Request, response: Response, config: ModelRelayConfig) {
    if (!config.apiKey) return refuse(response, 503, "UNAVAILABLE", "The relay has no model key");
    if (request.method !== "POST") return refuse(response, 405, "INVALID_ARGUMENT", "Only POST is relayed");
    const uid = await callerUid(request);
    if (!uid) return refuse(response, 401, "UNAUTHENTICATED", "A valid Firebase ID token is required");
    if (request.rawBody.length > config.bodyLimit)
        return refuse(response, 413, "INVALID_ARGUMENT", "The request is too large");
    if (!relayedModel(request.path, config.models))
        return refuse(response, 404, "NOT_FOUND", "Only generateContent of the relayed models is relayed");
    if (!(await takeAllowance(uid, "model", config.perHour)))
        return refuse(response, 429, "RESOURCE_EXHAUSTED", "Too many model requests this hour");

    await relay(
        config.apiBase.replace(/\/+$/, "") + request.path,
        {
            headers: {"Content-Type": "application/json", "x-goog-api-key": config.apiKey},
            body: request.rawBody,
        },
        response,
        () => refuse(response, 502, "UNAVAILABLE", "The model service did not answer"),
    );
}
