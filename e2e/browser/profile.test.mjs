// The profile page's change reaches the service in the body it takes, and
// the navigation column shows the user as the service now holds it.

import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';

import { OWNER, signedInClient } from '../lib/session.mjs';
import { startStandin } from '../lib/standin.mjs';

let standin;

before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());
beforeEach(() => standin.control.reset());

async function heldUser() {
  const { accessToken } = await standin.call('POST', '/auth/login', { body: { email: OWNER.email, password: OWNER.password } });
  return standin.call('GET', '/auth/me', { token: accessToken });
}

for (const [name, forms] of [['camelCase', {}], ['snake_case', { keys: 'snake', numbers: 'text' }]]) {
  test(`a profile change is held by the service and shown, answered in ${name}`, async (t) => {
    const { page } = await signedInClient(t);
    await standin.control.setForms(forms);
    await page.getByRole('button', { name: '个人资料' }).click();
    await page.getByRole('heading', { name: '个人资料' }).waitFor();
    await page.getByLabel('昵称').fill('张掌柜');
    await page.getByLabel('真实姓名').fill('张丰收');
    await page.getByLabel('手机号码').fill('13800009999');
    await page.getByRole('button', { name: '保存资料' }).click();
    await page.locator('[data-toast-type="success"]', { hasText: '资料已保存' }).waitFor();
    await standin.control.setForms({ keys: 'camel', numbers: 'numbers' });
    const user = await heldUser();
    assert.deepEqual([user.displayName, user.realName, user.phone, user.businessName, user.position],
      ['张掌柜', '张丰收', '13800009999', '丰收农资店', '店主']);
    await page.getByText('13800009999', { exact: true }).first().waitFor();
    await page.getByText('张掌柜', { exact: true }).first().waitFor();
  });
}
