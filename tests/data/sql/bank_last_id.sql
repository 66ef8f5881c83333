SELECT max(BankID) FROM Bank
