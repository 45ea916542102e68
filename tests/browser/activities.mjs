// A scripted round of each menu activity, played by keys (and the pointer
// for Easy Draw) in the browser and judged against the headless host at the
// same key prompt.
export const activityRounds = [
  {
    name: 'D: press the letter',
    run: async ({ openPage, startProgram, typeAtPrompts, expectSamePicture, expectNoProblems }) => {
      const keys = ['d', 'k', 'q'];
      const page = await openPage('?seed=11&speed=0');
      await startProgram(page);
      await typeAtPrompts(page, keys);
      await expectSamePicture(page, { name: 'press-the-letter', keys, seed: 11 });
      expectNoProblems(page);
      await page.context().close();
    },
  },
];
