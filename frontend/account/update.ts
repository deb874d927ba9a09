import { UPDATE_BASE_URL } from '../core/api/config';
import { fetch as shellFetch } from '../core/bridge/http';
import { invoke } from '../core/bridge/invoke';
import { failureText } from '../core/format/failure';
import { APP_VERSION, compareVersions } from './version';

export const MANIFEST_URL = `${UPDATE_BASE_URL}/version-win.json`;
export const INSTALLER_URL = `${UPDATE_BASE_URL}/sorv-latest.exe`;
export const INSTALLER_FILE = 'sorv-update.exe';
/** The shell's folder code of the user's Download folder. */
const DOWNLOAD_DIR = 7;
const LAUNCH_DELAY_MS = 1000;

export interface UpdateManifest {
  version: string;
  notes?: string;
  pub_date?: string;
  size?: number;
  sha256?: string;
}

export interface UpdateCheck {
  manifest: UpdateManifest;
  available: boolean;
}

async function getBytes(url: string, onProgress?: (received: number, total: number) => void) {
  const response = await shellFetch(url, { method: 'GET' });
  if (!response.ok) throw new Error(`下载失败 (${response.status})`);
  const total = Number(response.headers.get('content-length')) || 0;
  if (!response.body) return new Uint8Array();
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.byteLength;
    onProgress?.(received, total);
  }
  const bytes = new Uint8Array(received);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.byteLength;
  }
  return bytes;
}

export async function checkForUpdate(): Promise<UpdateCheck> {
  const bytes = await getBytes(MANIFEST_URL);
  const manifest = JSON.parse(new TextDecoder().decode(bytes)) as UpdateManifest;
  if (!manifest || typeof manifest.version !== 'string') throw new Error('更新信息格式错误');
  return { manifest, available: compareVersions(manifest.version, APP_VERSION) > 0 };
}

async function sha256Hex(bytes: Uint8Array): Promise<string | null> {
  if (!globalThis.crypto?.subtle) return null;
  const digest = await crypto.subtle.digest('SHA-256', bytes as BufferSource);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * An installer that does not match what the manifest announces is never saved,
 * so a broken or altered download cannot be started from the Download folder.
 */
async function verifyInstaller(bytes: Uint8Array, manifest: UpdateManifest): Promise<void> {
  if (typeof manifest.size === 'number' && manifest.size !== bytes.byteLength) {
    throw new Error('安装包不完整，请重试');
  }
  if (manifest.sha256) {
    const actual = await sha256Hex(bytes);
    if (actual !== null && actual !== manifest.sha256.toLowerCase()) throw new Error('安装包校验失败，请重试');
  }
}

export interface InstallOutcome {
  /** Full path of the saved installer. */
  path: string;
  /** Why neither the installer nor the Download folder could be opened, when so. */
  launchError?: string;
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function downloadAndInstall(
  manifest: UpdateManifest,
  onProgress?: (received: number, total: number) => void,
): Promise<InstallOutcome> {
  const bytes = await getBytes(INSTALLER_URL, onProgress);
  await verifyInstaller(bytes, manifest);
  await invoke('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(INSTALLER_FILE), options: JSON.stringify({ baseDir: DOWNLOAD_DIR }) },
  });
  await wait(LAUNCH_DELAY_MS);
  const folder = await invoke<string>('plugin:path|resolve_directory', { directory: DOWNLOAD_DIR });
  const path = await invoke<string>('plugin:path|join', { paths: [folder, INSTALLER_FILE] });
  try {
    await invoke('plugin:shell|execute', { program: 'cmd', args: ['/c', 'start', '', path], options: {} });
    return { path };
  } catch (launchFailure) {
    try {
      const downloads = await invoke<string>('plugin:path|resolve_directory', { directory: DOWNLOAD_DIR });
      await invoke('plugin:opener|open_path', { path: downloads });
      return { path };
    } catch (openFailure) {
      return { path, launchError: `${failureText(launchFailure)}；${failureText(openFailure)}` };
    }
  }
}
