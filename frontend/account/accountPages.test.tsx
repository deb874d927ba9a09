import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { AuthContext, type AuthContextValue } from '../core/auth/AuthContext';
import { useNavPrefs } from '../core/nav/navPrefs';
import { useAppStore } from '../core/state/appStore';
import { ThemeContext, type ThemeContextValue } from '../core/theme/ThemeContext';
import { ToastHost } from '../core/ui/ToastHost';
import { SettingsPage } from './SettingsPage';
import { UserProfilePage } from './UserProfilePage';

const api = vi.hoisted(() => ({ updateProfile: vi.fn() }));
vi.mock('../core/api/client', () => ({ apiClient: api, getImageUrl: () => '' }));
vi.mock('../core/db/localDb', () => ({ LocalDb: {} }));

const USER = { id: 'u', name: '张店长', phone: '138', email: 'owner@sorv.test', created_at: '' };
let auth: AuthContextValue;
let theme: ThemeContextValue;
const syncFromServer = vi.fn(async () => {});

beforeEach(() => {
  api.updateProfile.mockReset();
  syncFromServer.mockClear();
  useAppStore.setState({ currentPage: 'settings', navParams: {}, syncStatus: { is_syncing: false }, syncFromServer });
  auth = {
    user: USER,
    isAuthenticated: true,
    loading: false,
    error: null,
    expiredUserKey: null,
    login: vi.fn(),
    register: vi.fn(),
    logout: vi.fn(async () => {}),
    refreshUser: vi.fn(async () => {}),
  };
  theme = { mode: 'light', brand: 'teal', isDark: false, setMode: vi.fn(), setBrand: vi.fn() };
});
afterEach(cleanup);

function renderPage(page: JSX.Element) {
  return render(
    <ThemeContext.Provider value={theme}>
      <AuthContext.Provider value={auth}>
        {page}
        <ToastHost />
      </AuthContext.Provider>
    </ThemeContext.Provider>,
  );
}

describe('SettingsPage', () => {
  it('sets the appearance through the appearance provider', () => {
    renderPage(<SettingsPage />);
    fireEvent.click(screen.getByRole('button', { name: /跟随系统/ }));
    fireEvent.click(screen.getByRole('button', { name: '紫罗兰' }));
    expect(theme.setMode).toHaveBeenCalledWith('system');
    expect(theme.setBrand).toHaveBeenCalledWith('violet');
  });

  it('sets the layout and resets the order, keeping the layout', () => {
    renderPage(<SettingsPage />);
    useNavPrefs.getState().reorder(0, 3);
    fireEvent.click(screen.getByRole('button', { name: /仅图标/ }));
    fireEvent.click(screen.getByRole('button', { name: /恢复默认顺序/ }));
    expect(useNavPrefs.getState().layout).toBe('icon-only');
    expect(useNavPrefs.getState().navOrder[0].id).toBe('home');
  });

  it('pulls on request, disables the button while a pull runs and shows the last pull', () => {
    renderPage(<SettingsPage />);
    expect(screen.getByText('本次启动后尚未同步')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /立即同步/ }));
    expect(syncFromServer).toHaveBeenCalledTimes(1);
    act(() => useAppStore.setState({ syncStatus: { is_syncing: true, last_synced_at: new Date(2026, 4, 6, 7, 8, 9).toISOString() } }));
    expect(screen.getByRole('button', { name: /同步中/ })).toHaveProperty('disabled', true);
    expect(screen.getByText('上次同步：2026-05-06 07:08:09')).toBeTruthy();
  });

  it('shows the front end’s version', () => {
    renderPage(<SettingsPage />);
    expect(screen.getByText('v1.4.2')).toBeTruthy();
  });
});

describe('UserProfilePage', () => {
  it('asks before signing out and does nothing when the question is declined', () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    renderPage(<UserProfilePage />);
    const button = screen.getByRole('button', { name: /退出登录/ });
    fireEvent.click(button);
    expect(confirm).toHaveBeenCalledWith('确定退出登录？');
    expect(auth.logout).not.toHaveBeenCalled();
    fireEvent.click(button);
    expect(auth.logout).toHaveBeenCalledTimes(1);
  });

  it('reloads the user after a profile change', async () => {
    api.updateProfile.mockResolvedValue({ ...USER, name: '张老板' });
    renderPage(<UserProfilePage />);
    fireEvent.change(screen.getByDisplayValue('张店长'), { target: { value: '张老板' } });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '保存资料' }));
    });
    expect(api.updateProfile).toHaveBeenCalledWith(expect.objectContaining({ name: '张老板', phone: '138' }));
    expect(auth.refreshUser).toHaveBeenCalledTimes(1);
  });

  it('shows a failed change as a toast and reloads nothing', async () => {
    api.updateProfile.mockRejectedValue(new Error('手机号已被使用'));
    renderPage(<UserProfilePage />);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '保存资料' }));
    });
    expect(screen.getByText('保存失败：手机号已被使用')).toBeTruthy();
    expect(auth.refreshUser).not.toHaveBeenCalled();
  });
});
