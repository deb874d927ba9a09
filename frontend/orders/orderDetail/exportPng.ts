import html2canvas from 'html2canvas';
import { failureText } from '../../core/format/failure';
import { toast } from '../../core/ui/toast';

const CONTAINER_STYLE: Partial<CSSStyleDeclaration> = {
  position: 'absolute',
  top: '-9999px',
  left: '0',
  width: '800px',
  background: '#fff',
  padding: '20px',
};

const REVOKE_AFTER_MS = 60_000;

// The picture goes out under a blob address rather than a data: address: the
// window saves only what a blob of the application's own origin holds, since
// a data: address could have been written by any frame.
function pngOf(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('图片编码失败'))), 'image/png');
  });
}

/**
 * Renders a whole HTML document at twice its size and saves it as
 * `<name>.png` through a download link to a blob of the picture. The
 * document is laid out far outside the window, not hidden, so that the
 * renderer sees it painted. Reports its own success and failure.
 */
export async function exportHtmlAsPng(html: string, name: string): Promise<void> {
  const container = document.createElement('div');
  Object.assign(container.style, CONTAINER_STYLE);
  container.innerHTML = html;
  try {
    document.body.appendChild(container);
    let canvas: HTMLCanvasElement;
    try {
      canvas = await html2canvas(container, {
        scale: 2,
        useCORS: true,
        backgroundColor: '#ffffff',
        logging: false,
        // The renderer copies the whole page before it draws the one element;
        // the application's own screens around the document need no copy.
        ignoreElements: (element) => !(document.head.contains(element) || element.contains(container) || container.contains(element)),
      });
    } finally {
      container.remove();
    }
    const address = URL.createObjectURL(await pngOf(canvas));
    const link = document.createElement('a');
    link.href = address;
    link.download = `${name}.png`;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The download holds on to the picture once it has begun; the address is
    // kept a while longer for a slow start.
    window.setTimeout(() => URL.revokeObjectURL(address), REVOKE_AFTER_MS);
    toast('图片已生成并开始下载', 'success');
  } catch (error) {
    console.error('导出图片失败:', error);
    toast(`导出图片失败: ${failureText(error)}`, 'error');
  }
}
