// Starts the add-in in the mail client: everything it does lives in the
// modules, which take the client's API as an argument.
import { TMailAddin } from "./addin_events.mjs";

const addin = new TMailAddin(browser);
addin.start();
